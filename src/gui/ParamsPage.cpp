/*
 * Builds and runs the panel-parameters page: the application type and access passwords on the
 * left, and an inner tab widget with the battery levels, the UK1 output's timing and inversion,
 * the two SET inputs and the two entry/exit delays. connectControls binds the spins and mask edits
 * to fields of the shared configuration. It hooks each combo and indicator check box to a handler
 * that writes the field, runs its rule and emits changed(). fill copies the configuration and
 * editor state back into the controls under the filling flag, showing no item for an out-of-range
 * index. The SET handlers call fill again after their rules run, so the captions and indicators
 * follow.
 */
#include "ParamsPage.h"

#include "MaskEdit.h"
#include "PageSupport.h"
#include "Shell.h"

#include "rules/Grids.h"
#include "rules/ParamRules.h"
#include "texts/Captions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

namespace zorel8z::gui {

using namespace pages;
using rules::Control;

// The left column keeps its natural width; column 1, with the tabs, takes all the extra space.
ParamsPage::ParamsPage(const PageContext& context) : ConfigPage(context, QStringLiteral("TabSheetParams")) {
    auto* layout = grid(this, 10);

    auto* left = new QWidget;
    auto* leftLayout = grid(left, 0);
    leftLayout->addWidget(caption(QStringLiteral("Тип застосування ППК : ")), 0, 0);
    m_panelTypeBox = list(QStringLiteral("cbPPKtype"), compare::captions::kPPKTypes, 150);
    leftLayout->addWidget(m_panelTypeBox, 1, 0);
    auto* pwds =
        named(new QGroupBox(QStringLiteral("Пароль рівня доступу")), QStringLiteral("gbox_PwdLevel"));
    auto* pwdLayout = grid(pwds);
    pwdLayout->addWidget(caption(QStringLiteral("Адміністратор :")), 0, 0);
    m_adminPasswordEdit = maskEdit(QStringLiteral("mePwdLevel1"), rules::masks::kFiveDigits, 80);
    pwdLayout->addWidget(m_adminPasswordEdit, 0, 1);
    m_engineerPasswordCaption = named(caption(QStringLiteral("Інженер :")), QStringLiteral("l_PwdLevel2"));
    m_engineerPasswordEdit = maskEdit(QStringLiteral("mePwdLevel2"), rules::masks::kFiveDigits, 80);
    pwdLayout->addWidget(m_engineerPasswordCaption, 1, 0);
    pwdLayout->addWidget(m_engineerPasswordEdit, 1, 1);
    // The engineer's password row starts hidden, though connectControls binds it and fill fills it
    // like the rest.
    m_engineerPasswordCaption->hide();
    m_engineerPasswordEdit->hide();
    leftLayout->addWidget(pwds, 2, 0);
    leftLayout->setRowStretch(3, 1);

    auto* inner = named(new QTabWidget, QStringLiteral("pcParams"));

    auto* battery = named(new QWidget, QStringLiteral("TabSheetAKB"));
    auto* batteryLayout = grid(battery);
    m_batteryLowEdit = maskEdit(QStringLiteral("meLowLevel"), rules::masks::kFiveDigits, 80);
    m_batteryHighEdit = maskEdit(QStringLiteral("meHiLevel"), rules::masks::kFiveDigits, 80);
    batteryLayout->addWidget(caption(QStringLiteral("Нижній рівень заряду <= ")), 0, 0);
    batteryLayout->addWidget(m_batteryLowEdit, 0, 1);
    batteryLayout->addWidget(caption(QStringLiteral("мВ")), 0, 2);
    batteryLayout->addWidget(caption(QStringLiteral("Верхній рівень заряду >= ")), 1, 0);
    batteryLayout->addWidget(m_batteryHighEdit, 1, 1);
    batteryLayout->addWidget(caption(QStringLiteral("мВ")), 1, 2);
    batteryLayout->setRowStretch(2, 1);
    batteryLayout->setColumnStretch(3, 1);
    inner->addTab(battery, QStringLiteral("АКБ"));

    auto* uk = named(new QWidget, QStringLiteral("TabSheetUK1"));
    auto* ukLayout = grid(uk);
    m_outputWorkTimeBox = spin(QStringLiteral("seUKworkTime"), model::ranges::UKworkTime.min,
                               model::ranges::UKworkTime.max, 70);
    m_outputOnBox = spin(QStringLiteral("seUKon"), model::ranges::UKon.min, model::ranges::UKon.max, 70);
    m_outputOffBox = spin(QStringLiteral("seUKoff"), model::ranges::UKoff.min, model::ranges::UKoff.max, 70);
    m_outputInvertBox = list(QStringLiteral("cbUKinvert"), compare::captions::kUKinvertItems, 150);
    ukLayout->addWidget(caption(QStringLiteral("Час роботи виходу UK1 і реле K1: ")), 0, 0);
    ukLayout->addWidget(m_outputWorkTimeBox, 0, 1);
    ukLayout->addWidget(caption(QStringLiteral("хв")), 0, 2);
    ukLayout->addWidget(caption(QStringLiteral("Час вмикання виходу UK1 : ")), 1, 0);
    ukLayout->addWidget(m_outputOnBox, 1, 1);
    ukLayout->addWidget(caption(QStringLiteral("с")), 1, 2);
    ukLayout->addWidget(caption(QStringLiteral("Час вимикання виходу UK1 : ")), 2, 0);
    ukLayout->addWidget(m_outputOffBox, 2, 1);
    ukLayout->addWidget(caption(QStringLiteral("с")), 2, 2);
    ukLayout->addWidget(caption(QStringLiteral("Інверсія роботи виходу UK1 : ")), 3, 0);
    ukLayout->addWidget(m_outputInvertBox, 3, 1, 1, 2);
    ukLayout->setRowStretch(4, 1);
    ukLayout->setColumnStretch(3, 1);
    inner->addTab(uk, QStringLiteral("Вихід \"UK1\""));

    auto* sets = named(new QWidget, QStringLiteral("TabSheetSET"));
    auto* setsLayout = grid(sets);
    // Item 0 is "no group" and items 1 to 8 are groups 1 to 8, so a list index equals a group
    // number: picking index 3 stores group 3, and fill accepts 0 to 8.
    QStringList setItems = {compare::captions::kSetNone};
    for (int g = 1; g <= 8; ++g)
        setItems << compare::captions::kSetGroup.arg(g);
    m_set1Box = list(QStringLiteral("cbSet1"), setItems, 150);
    m_set2Box = list(QStringLiteral("cbSet2"), setItems, 150);
    m_set1IndicatorBox = named(new QCheckBox(QStringLiteral("Індикатор")), QStringLiteral("cbInd1"));
    m_set2IndicatorBox = named(new QCheckBox(QStringLiteral("Індикатор")), QStringLiteral("cbInd2"));
    // Hidden at first; fill shows each one according to state.indicatorVisible.
    m_set1IndicatorBox->hide();
    m_set2IndicatorBox->hide();
    m_setCaptions[0] = named(caption(rules::msg::kSet1Indicator), QStringLiteral("l_Set1"));
    m_setCaptions[1] = named(caption(rules::msg::kSet2Indicator), QStringLiteral("l_Set2"));
    // Room for the longer of the two captions, so switching them moves nothing.
    m_setCaptions[0]->setMinimumWidth(m_setCaptions[0]->sizeHint().width());
    // Switched to the input wording only after the width was measured on the indicator wording;
    // fill later shows whichever caption the state holds.
    m_setCaptions[0]->setText(rules::msg::kSet1Input);
    m_setCaptions[1]->setText(rules::msg::kSet2Input);
    setsLayout->addWidget(m_setCaptions[0], 0, 0);
    setsLayout->addWidget(m_set1Box, 0, 1);
    setsLayout->addWidget(m_set1IndicatorBox, 0, 2);
    setsLayout->addWidget(m_setCaptions[1], 1, 0);
    setsLayout->addWidget(m_set2Box, 1, 1);
    setsLayout->addWidget(m_set2IndicatorBox, 1, 2);
    setsLayout->setRowStretch(2, 1);
    setsLayout->setColumnStretch(3, 1);
    inner->addTab(sets, QStringLiteral("Входи \"SET\""));

    auto* delays = named(new QWidget, QStringLiteral("TabSheetDelay"));
    auto* delayLayout = grid(delays);
    m_delay1Box = spin(QStringLiteral("sePPKDelayTime"), model::ranges::timeDelay.min,
                       model::ranges::timeDelay.max, 70);
    m_delay2Box = spin(QStringLiteral("sePPKDelayTime2"), model::ranges::timeDelay.min,
                       model::ranges::timeDelay.max, 70);
    delayLayout->addWidget(caption(QStringLiteral("Час затримки на вхід/вихід груп 1-4 : ")), 0, 0);
    delayLayout->addWidget(m_delay1Box, 0, 1);
    delayLayout->addWidget(caption(QStringLiteral("с")), 0, 2);
    delayLayout->addWidget(caption(QStringLiteral("Час затримки на вхід/вихід груп 5-8 : ")), 1, 0);
    delayLayout->addWidget(m_delay2Box, 1, 1);
    delayLayout->addWidget(caption(QStringLiteral("с")), 1, 2);
    delayLayout->setRowStretch(2, 1);
    delayLayout->setColumnStretch(3, 1);
    inner->addTab(delays, QStringLiteral("Час затримки на вхід/вихід"));

    layout->addWidget(left, 0, 0);
    layout->addWidget(inner, 0, 1);
    layout->setColumnStretch(1, 1);
}

// Spins and mask edits go through the shared binders; the two lists, the SET lists and the
// indicator boxes need handlers of their own below.
void ParamsPage::connectControls() {
    model::PanelConfig& config = m_context.config;
    bindSpin(m_outputWorkTimeBox, Control::seUKworkTime, config.UKworkTime);
    bindSpin(m_outputOnBox, Control::seUKon, config.UKon);
    bindSpin(m_outputOffBox, Control::seUKoff, config.UKoff);
    bindSpin(m_delay1Box, Control::sePPKDelayTime, config.timeDelay);
    bindSpin(m_delay2Box, Control::sePPKDelayTime2, config.timeDelay2);
    bindMaskEdit(m_adminPasswordEdit, Control::mePwdLevel1, config.PwdLev1);
    bindMaskEdit(m_engineerPasswordEdit, Control::mePwdLevel2, config.PwdLev2);
    bindMaskEdit(m_batteryLowEdit, Control::meLowLevel, config.LowLevelV);
    bindMaskEdit(m_batteryHighEdit, Control::meHiLevel, config.HiLevelV);

    // activated also fires when the user re-picks the item already shown, so an index equal to the
    // stored one returns before any rule runs or changed() is emitted.
    connect(m_panelTypeBox, &QComboBox::activated, this, [this](int index) {
        if (index == m_context.config.ppkType)
            return;
        // Written to the configuration before the rule runs, so onPPKTypeChanged sees the new
        // type.
        m_context.config.ppkType = index;
        rules::onPPKTypeChanged(m_context.config, m_context.state, m_context.shell);
        emit changed();
    });
    // Same guard as the type list, followed only by the generic field rule for cbUKinvert.
    connect(m_outputInvertBox, &QComboBox::activated, this, [this](int index) {
        if (index == m_context.config.UKinvert)
            return;
        m_context.config.UKinvert = index;
        rules::onFieldEdited(m_context.state, Control::cbUKinvert);
        emit changed();
    });
    bindSetInput(m_set1Box, m_set1IndicatorBox, 1);
    bindSetInput(m_set2Box, m_set2IndicatorBox, 2);
}

// `input` picks the SET input: 1 means Set1 and any other value means Set2. Both handlers write
// the field first, then run the input's rule, then call fill(). The page then shows what the rule
// left in the configuration and state, captions and indicator visibility included.
void ParamsPage::bindSetInput(QComboBox* box, QCheckBox* tick, int input) {
    connect(box, &QComboBox::activated, this, [this, input](int index) {
        model::PanelConfig& config = m_context.config;
        (input == 1 ? config.Set1 : config.Set2).group = index;
        rules::onSetInputChanged(config, m_context.state, input, m_context.shell);
        fill();
        emit changed();
    });
    // clicked comes only from the user, so fill's setChecked on this box does not re-enter the
    // handler.
    connect(tick, &QCheckBox::clicked, this, [this, input](bool checked) {
        model::PanelConfig& config = m_context.config;
        (input == 1 ? config.Set1 : config.Set2).indicator = checked;
        rules::onSetIndicatorSwitched(config, m_context.state, input);
        fill();
        emit changed();
    });
}

// The filling flag is held throughout so the bound handlers can tell this from the user's changes.
// Each spin also gets the state's text for it, so a spin the user emptied stays empty.
void ParamsPage::fill() {
    const model::PanelConfig& config = m_context.config;
    const rules::EditorState& state = m_context.state;
    FillGuard guard(m_context.filling);
    // Only types 0 and 1 select an item; a stored 2, for example, leaves the list blank rather
    // than out of range.
    selectIndex(m_panelTypeBox, config.ppkType, config.ppkType == 0 || config.ppkType == 1);
    m_adminPasswordEdit->putText(config.PwdLev1);
    m_engineerPasswordEdit->putText(config.PwdLev2);
    m_batteryLowEdit->putText(config.LowLevelV);
    m_batteryHighEdit->putText(config.HiLevelV);
    setSpin(m_outputWorkTimeBox, config.UKworkTime, state.spinText(Control::seUKworkTime, config.UKworkTime));
    setSpin(m_outputOnBox, config.UKon, state.spinText(Control::seUKon, config.UKon));
    setSpin(m_outputOffBox, config.UKoff, state.spinText(Control::seUKoff, config.UKoff));
    selectIndex(m_outputInvertBox, config.UKinvert, config.UKinvert == 0 || config.UKinvert == 1);
    // Groups 0 to 8 match the list's nine items; any other value shows no item.
    selectIndex(m_set1Box, config.Set1.group, config.Set1.group >= 0 && config.Set1.group <= 8);
    selectIndex(m_set2Box, config.Set2.group, config.Set2.group >= 0 && config.Set2.group <= 8);
    m_set1IndicatorBox->setChecked(config.Set1.indicator);
    m_set2IndicatorBox->setChecked(config.Set2.indicator);
    // Visibility and captions come from the editor state: index 0 for input 1 and index 1 for
    // input 2.
    m_set1IndicatorBox->setVisible(state.indicatorVisible[0]);
    m_set2IndicatorBox->setVisible(state.indicatorVisible[1]);
    m_setCaptions[0]->setText(state.setCaption[0]);
    m_setCaptions[1]->setText(state.setCaption[1]);
    setSpin(m_delay1Box, config.timeDelay, state.spinText(Control::sePPKDelayTime, config.timeDelay));
    setSpin(m_delay2Box, config.timeDelay2, state.spinText(Control::sePPKDelayTime2, config.timeDelay2));
}

} // namespace zorel8z::gui
