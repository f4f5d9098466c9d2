#pragma once

#include <QString>

// What the panel book tells people.
namespace zorel8z::book::texts {
extern const QString kConflict;
extern const QString kNoSite;
extern const QString kSiteExists;
extern const QString kNoEntry;
extern const QString kNoTemplate;
extern const QString kNoRead;
extern const QString kUnreachable;
extern const QString kNewerSchema;
extern const QString kNoKey;
extern const QString kBadKey;
extern const QString kBadAddress;
extern const QString kNotAFile;
extern const QString kNoDriver;
extern const QString kDatabaseError;
extern const QString kBadPanel;
extern const QString kNoConfig;
extern const QString kNoEntryOfSite;
extern const QString kNoTemplateName;
extern const QString kMigrationFailed;
} // namespace zorel8z::book::texts
