#pragma once

#include "ConfigPage.h"

#include <array>

class QComboBox;

namespace zorel8z::gui {

// "Шлейфи": each zone's group, type and modifier. The rules judge every change and may undo it.
class ZonesPage : public ConfigPage {
    Q_OBJECT
  public:
    explicit ZonesPage(const PageContext& context);

    void connectControls();
    void fill();

  private:
    std::array<QComboBox*, model::kZoneCount> m_groupBoxes{};
    std::array<QComboBox*, model::kZoneCount> m_typeBoxes{};
    std::array<QComboBox*, model::kZoneCount> m_modifierBoxes{};
};

} // namespace zorel8z::gui
