// The users' and key codes' CSV import, and the job report's reader, on any bytes a spreadsheet, a
// text editor or a broken disk could leave.
//
// Properties: an import either applies (no refused row, no problem) or leaves the configuration
// exactly as it was; every refused row names a line of the file; an applied import passes the
// password and key-code checks a write would run; what was applied exports and imports again to the
// same configuration. A report that reads names only panels 1..65535.
#include "FuzzSupport.h"
#include "jobs/Fleet.h"
#include "records/RosterCsv.h"
#include "rules/Checks.h"

using namespace zorel8z;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const int lines = int(content.count('\n')) + 1;
    for (const bool users : {true, false}) {
        model::PanelConfig cfg;
        const model::PanelConfig before = cfg;
        const records::csv::ImportResult r =
            users ? records::csv::importUsers(content, cfg) : records::csv::importKeys(content, cfg);
        if (!r.applied) {
            fuzz::require(cfg == before, "a refused file changes nothing");
            fuzz::require(!r.problem.isEmpty() || !r.refused.empty(), "a refused file says why");
            for (const records::csv::Refusal& f : r.refused)
                fuzz::require(f.line >= 1 && f.line <= lines, "a refused row names a line of the file");
            continue;
        }
        fuzz::require(r.refused.empty() && r.problem.isEmpty(), "an applied file refused nothing");
        fuzz::SilentUi ui;
        if (users) {
            fuzz::require(rules::CheckPwdLeadingZero(cfg, rules::PasswordSource::Packed, ui) &&
                              rules::CheckPwdUnique(cfg, rules::PasswordSource::Packed) &&
                              rules::CheckPwdNeighbours(cfg, rules::PasswordSource::Packed, ui) &&
                              rules::CheckPwd9999(cfg, rules::PasswordSource::Packed, ui),
                          "applied passwords pass the password checks");
        } else {
            fuzz::require(rules::CheckCodesUnique(cfg) && rules::CheckKeyCodeFormat(cfg, ui),
                          "applied codes pass the key-code checks");
        }
        model::PanelConfig again;
        const QByteArray exported = users ? records::csv::exportUsers(cfg) : records::csv::exportKeys(cfg);
        const records::csv::ImportResult back =
            users ? records::csv::importUsers(exported, again) : records::csv::importKeys(exported, again);
        fuzz::require(back.applied, "an export imports");
        fuzz::require(users ? again.users == cfg.users : again.UVICode == cfg.UVICode,
                      "export and import give the same rows");
    }
    jobs::Report report;
    QString problem;
    if (jobs::readReport(content, report, problem))
        for (const jobs::PanelResult& p : report.panels)
            fuzz::require(p.panel >= 1 && p.panel <= 65535, "a report names panels 1..65535");
    return 0;
}
