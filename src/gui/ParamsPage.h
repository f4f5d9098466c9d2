#pragma once

#include "ConfigPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace zorel8z::gui {

class MaskEdit;

// "Параметри ППК": the panel's use, the access passwords, and on a page control of their own the
// battery levels, the UK1 output, the SET inputs and the entry/exit delays.
class ParamsPage : public ConfigPage {
    Q_OBJECT
  public:
    explicit ParamsPage(const PageContext& context);

    void connectControls();
    void fill();

  private:
    // A SET input's group list and its indicator tick; `input` is 1 or 2.
    void bindSetInput(QComboBox* box, QCheckBox* tick, int input);

    QComboBox* m_panelTypeBox = nullptr;
    MaskEdit* m_adminPasswordEdit = nullptr;
    QLabel* m_engineerPasswordCaption = nullptr;
    MaskEdit* m_engineerPasswordEdit = nullptr;
    MaskEdit* m_batteryLowEdit = nullptr;
    MaskEdit* m_batteryHighEdit = nullptr;
    QSpinBox* m_outputWorkTimeBox = nullptr;
    QSpinBox* m_outputOnBox = nullptr;
    QSpinBox* m_outputOffBox = nullptr;
    QComboBox* m_outputInvertBox = nullptr;
    std::array<QLabel*, 2> m_setCaptions{};
    QComboBox* m_set1Box = nullptr;
    QComboBox* m_set2Box = nullptr;
    QCheckBox* m_set1IndicatorBox = nullptr;
    QCheckBox* m_set2IndicatorBox = nullptr;
    QSpinBox* m_delay1Box = nullptr;
    QSpinBox* m_delay2Box = nullptr;
};

} // namespace zorel8z::gui
