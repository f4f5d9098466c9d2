#pragma once

#include <QString>
#include <QStringList>

namespace zorel8z::model {

namespace files {
extern const QString kTargetIsInput;
extern const QString kTargetHoldsConfiguration;
} // namespace files

// Why something that is no configuration (a sheet, an export) must not be written to `target`, made
// from the files `inputs`: the target is one of them (by any path, link or spelling), or it is named
// or holds a configuration (.c8z or .json by its extension, or a content that opens as one). Empty
// when nothing speaks against it. A configuration replaced by a PDF would be lost without a word.
QString configurationTargetRefusal(const QString& target, const QStringList& inputs = {});

} // namespace zorel8z::model
