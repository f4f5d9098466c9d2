/*
 * Lays out a header row and one row per zone (model::kZoneCount). Each row has three drop-downs,
 * for the group (1 to 8), the type and the modifier, and the item lists for the last two are
 * shared captions. connectControls must run after construction. It makes each drop-down write its
 * chosen index into m_context.config.lines[z], pass the zone's 1-based number to the matching
 * rules handler, then refill and emit changed. fill sets every drop-down from the config under a
 * FillGuard and passes selectIndex whether the stored value is valid.
 */
#include "ZonesPage.h"

#include "PageSupport.h"
#include "Shell.h"

#include "rules/ZoneRules.h"
#include "texts/Captions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace zorel8z::gui {

using namespace pages;

ZonesPage::ZonesPage(const PageContext& context) : ConfigPage(context, QStringLiteral("TabSheetLines")) {
    auto* layout = grid(this, 10);
    layout->setVerticalSpacing(3);
    const QStringList heads = {QStringLiteral("Шлейф"), QStringLiteral("Група"), QStringLiteral("Тип шлейфу"),
                               QStringLiteral("Модифікатор")};
    for (int c = 0; c < heads.size(); ++c) {
        auto* head = caption(heads[c]);
        QFont f = head->font();
        f.setUnderline(true);
        head->setFont(f);
        // Only the zone-number header in column 0 is centred; the others are left-aligned.
        layout->addWidget(head, 0, c, c == 0 ? Qt::AlignCenter : Qt::AlignLeft);
    }
    QStringList groups;
    // Item i reads "i+1", so index 2 stands for group 3. The handler adds 1 when storing the
    // group, and fill subtracts 1 when showing it.
    for (int g = 1; g <= 8; ++g)
        groups << QString::number(g);
    // The item lists are the ones the comparison, the sheet and `zorel8z show` word values with.
    const QStringList& types = compare::captions::kZoneTypes;
    const QStringList& modifiers = compare::captions::kZoneModifiers;
    for (int z = 0; z < model::kZoneCount; ++z) {
        layout->addWidget(caption(QStringLiteral("%1.").arg(z + 1)), z + 1, 0, Qt::AlignCenter);
        // Object names count from 1, so zone index 0 gets cbGr1, cbType1 and cbStatus1.
        m_groupBoxes[z] = list(QStringLiteral("cbGr%1").arg(z + 1), groups, 70);
        m_typeBoxes[z] = list(QStringLiteral("cbType%1").arg(z + 1), types, 250);
        m_modifierBoxes[z] = list(QStringLiteral("cbStatus%1").arg(z + 1), modifiers, 220);
        layout->addWidget(m_groupBoxes[z], z + 1, 1);
        layout->addWidget(m_typeBoxes[z], z + 1, 2);
        layout->addWidget(m_modifierBoxes[z], z + 1, 3);
    }
    layout->setColumnMinimumWidth(0, 60);
    // The stretch goes to the empty column 4 and the row below the last zone, which keeps the
    // controls packed at the top left.
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(model::kZoneCount + 1, 1);
}

void ZonesPage::connectControls() {
    // The page then shows what stands, the change or what the rules put back.
    for (int z = 0; z < model::kZoneCount; ++z) {
        // activated fires only on a user's choice, not on the programmatic selection in fill, so
        // refilling does not call these handlers again.
        connect(m_groupBoxes[z], &QComboBox::activated, this, [this, z](int index) {
            m_context.config.lines[z].group = index + 1;
            rules::onZoneGroupChanged(m_context.config, m_context.state, z + 1, m_context.shell);
            // fill runs after the rules, so the drop-downs show what the rules left, which may
            // differ from the choice just made.
            fill();
            emit changed();
        });
        connect(m_typeBoxes[z], &QComboBox::activated, this, [this, z](int index) {
            // Type and modifier store the index as it is, with no offset as the group has.
            m_context.config.lines[z].type = index;
            rules::onZoneTypeChanged(m_context.config, m_context.state, z + 1, m_context.shell);
            fill();
            emit changed();
        });
        connect(m_modifierBoxes[z], &QComboBox::activated, this, [this, z](int index) {
            m_context.config.lines[z].modifier = index;
            rules::onZoneModifierChanged(m_context.config, m_context.state, z + 1, m_context.shell);
            fill();
            emit changed();
        });
    }
}

void ZonesPage::fill() {
    FillGuard guard(m_context.filling);
    for (int z = 0; z < model::kZoneCount; ++z) {
        const model::ZoneEntry& zone = m_context.config.lines[z];
        selectIndex(m_groupBoxes[z], zone.group - 1, zone.groupValid());
        selectIndex(m_typeBoxes[z], zone.type, zone.typeValid());
        selectIndex(m_modifierBoxes[z], zone.modifier, zone.modifierValid());
    }
}

} // namespace zorel8z::gui
