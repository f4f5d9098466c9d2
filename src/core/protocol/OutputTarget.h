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

// Whether an existing regular file opens as a configuration in either form. Anything that cannot be
// read (too big, not a regular file, no permission) is judged by the writer, not here.
bool holdsConfiguration(const QString& path);

} // namespace zorel8z::model
