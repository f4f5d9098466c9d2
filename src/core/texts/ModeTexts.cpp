/*
 * Defines the mode captions and panel-number labels, and the renumbering warning split into a
 * prefix ending in the number sign and a suffix, so a number goes between them.
 */
#include "texts/ModeTexts.h"

namespace zorel8z::remote::msg {

const QString kLocalCaption = QStringLiteral("Локальне конфігурування");
const QString kRemoteCaption = QStringLiteral("Віддалене конфігурування");
const QString kNumConfLocal = QStringLiteral("№ ППК в ПЦС:");
const QString kNumConfRemote = QStringLiteral("Новий № ППК в ПЦС:");
const QString kRenumberPrefix =
    QStringLiteral("Увага! При зміні номера буде припинено обслуговування об'єкта №");
const QString kRenumberSuffix = QStringLiteral(" на ПЦС! ");

} // namespace zorel8z::remote::msg
