/*
 * Turns a PanelConfig into an HTML sheet, and that sheet into an A4 PDF. Fields builds the
 * configuration's field list and the factory one, and indexes the first by caption. It answers
 * both what a field's value is and whether it differs from the factory value. sheetHtml walks
 * identity, network, zones, users and parameters in that order, filling two-column Pairs or a grid
 * from table, and filters each section by changedOnly and withSecrets. writeSheetPdf lays the HTML
 * out into a PDF held in memory, then passes the bytes to writeFileSafely.
 */
#include "sheet/ConfigSheet.h"

#include "platform/FileAccess.h"
#include "rules/Checks.h"
#include "rules/ConfigCompare.h"
#include "rules/RemoteMode.h"
#include "texts/Captions.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace zorel8z::sheet {

using compare::Field;
using model::PanelConfig;
using rules::Page;
namespace cap = compare::captions;

namespace {

// Serves both as the sheet's heading and as the PDF's document title, so the two always agree.
const QString kTitle = QStringLiteral("Паспорт конфігурації ППК \"Зорел-8Z\"");
const QString kYes = QStringLiteral("так");
const QString kNo = QStringLiteral("ні");

QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Trims, drops one trailing colon, then trims again before escaping: "Тип застосування ППК : "
// becomes "Тип застосування ППК :", then "Тип застосування ППК ", then "Тип застосування ППК".
QString label(const QString& caption) {
    QString t = caption.trimmed();
    if (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return esc(t.trimmed());
}

// The fields of a configuration next to the factory ones, looked up by caption.
class Fields {
  public:
    // Both lists come from compare::fields, one for the given configuration and one for a
    // default-constructed PanelConfig. When two fields share a caption, the later position
    // overwrites the earlier one in the index.
    explicit Fields(const PanelConfig& cfg)
        : m_here(compare::fields(cfg)), m_factory(compare::fields(PanelConfig())) {
        for (size_t k = 0; k < m_here.size(); ++k)
            m_index.insert(m_here[k].caption, k);
    }
    QString value(const QString& caption) const { return field(caption).value; }
    bool changed(const QString& caption) const {
        // A caption missing from the index yields m_here.size() as a sentinel, so it reads as
        // unchanged. A known caption is compared with the factory entry at the same position, so
        // both lists must hold their fields in the same order.
        const size_t k = m_index.value(caption, m_here.size());
        return k < m_here.size() && k < m_factory.size() && m_here[k].value != m_factory[k].value;
    }
    const std::vector<Field>& all() const { return m_here; }
    // Positional form for callers already walking all(). It checks k only against the factory
    // list, so k must be below all().size().
    bool changed(size_t k) const { return k < m_factory.size() && m_here[k].value != m_factory[k].value; }

  private:
    Field field(const QString& caption) const {
        const size_t k = m_index.value(caption, m_here.size());
        // An unknown caption gives an empty, non-secret Network field, so value() prints a blank
        // cell.
        return k < m_here.size() ? m_here[k] : Field{Page::Network, caption, QString(), false};
    }
    std::vector<Field> m_here;
    std::vector<Field> m_factory;
    QHash<QString, size_t> m_index;
};

// Builds a grid cell's lookup key: cell(kZone, 3, kZoneGroup) gives "Шлейф 3: Група". It must
// match the caption compare::fields gives that cell; otherwise the value is empty and the cell
// never counts as changed.
QString cell(const QString& rowHead, int row, const QString& columnHead) {
    return QStringLiteral("%1 %2: %3").arg(rowHead).arg(row).arg(columnHead);
}

QString table(const QStringList& heads, const std::vector<QStringList>& rows) {
    // The head in <thead>: a table that runs onto the next page starts there with its head again.
    QString out =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    for (const QString& h : heads)
        out += QStringLiteral("<th align=\"left\">%1</th>").arg(esc(h));
    out += QStringLiteral("</tr></thead>");
    for (const QStringList& r : rows) {
        out += QStringLiteral("<tr>");
        for (const QString& c : r)
            out += QStringLiteral("<td>%1</td>").arg(esc(c));
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table>");
}

// Two-column rows "caption | value" of the fields that are to be shown.
class Pairs {
  public:
    void add(const QString& caption, const QString& value) { m_rows.push_back({caption, value}); }
    bool empty() const { return m_rows.empty(); }
    // Captions go through label, which drops their trailing colon; values are only escaped and set
    // in bold.
    QString html() const {
        QString out = QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">");
        for (const auto& r : m_rows)
            out += QStringLiteral("<tr><td width=\"55%\">%1</td><td><b>%2</b></td></tr>")
                       .arg(label(r.first), esc(r.second));
        return out + QStringLiteral("</table>");
    }

  private:
    std::vector<std::pair<QString, QString>> m_rows;
};

const QString kNothingChanged = QStringLiteral("<p><i>Без змін від заводських.</i></p>");
const QString kUnknown = QStringLiteral("невідомо");
const QString kUnknownPassword = QStringLiteral("невідомий");
const QString kHiddenPrinted = QStringLiteral(
    "Паролі, які програма показує як \"****\", надруковано такими, якими їх буде записано в ППК.");
const QString kPasswordsUnknown = QStringLiteral(
    "Паролі користувачів № %1 невідомі: конфігурація їх не містить. Зчитайте конфігурацію з ППК по USB.");

QString madeText(const QDateTime& made) {
    return (made.isValid() ? made : QDateTime::currentDateTime())
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// What a write would send for a user, when it is a password at all: four digits.
bool knownPassword(const QString& password) {
    // isDigit alone would accept the digits of other scripts, hence the check for code points
    // below 128.
    return password.size() == model::widths::userPassword &&
           std::all_of(password.cbegin(), password.cend(),
                       [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

} // namespace

QString sheetHtml(const PanelConfig& cfg, const SheetOptions& o) {
    const Fields f(cfg);
    // With changedOnly off every field passes; with it on, only fields that differ from the
    // factory ones pass.
    const auto shown = [&](const QString& caption) { return !o.changedOnly || f.changed(caption); };
    const QString numCaption = remote::msg::kNumConfLocal;

    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h1>%1</h1>").arg(esc(kTitle));
    html += QStringLiteral("<p>Складено: %1</p>").arg(esc(madeText(o.made)));
    if (o.changedOnly)
        html += QStringLiteral("<p>Лише значення, змінені від заводських.</p>");
    if (o.withSecrets)
        html += QStringLiteral(
            "<p><b>З паролями: зберігайте цей документ так, щоб його не бачили сторонні.</b></p>");

    // Who the panel is: its number at the station and, when a read supplied them, its identity.
    Pairs identity;
    // Added without the shown filter, so the panel number appears even on a changed-only sheet.
    identity.add(numCaption, f.value(numCaption));
    if (!cfg.serialNumber.isEmpty())
        identity.add(cap::kSerialNum, cfg.serialNumber);
    if (!cfg.firmwareVersion.isEmpty())
        identity.add(cap::kFirmware, cfg.firmwareVersion);
    html += QStringLiteral("<h2>Конфігурація ППК</h2>") + identity.html();

    // Network page.
    html += QStringLiteral("<h2>%1</h2>").arg(esc(remote::pageCaption(Page::Network)));
    Pairs net;
    for (const QString& c :
         {cap::kServerIP, cap::kServerPort, cap::kRedServerIP, cap::kRedServerPort, cap::kApn1, cap::kApn2}) {
        if (shown(c))
            net.add(c, f.value(c));
    }
    // A secret, so it is printed only with withSecrets and, under changedOnly, only when it
    // differs from the factory value.
    if (o.withSecrets && shown(cap::kPassword5))
        net.add(cap::kPassword5, f.value(cap::kPassword5));
    html += net.empty() ? kNothingChanged : net.html();

    // Zones.
    html += QStringLiteral("<h2>%1</h2>").arg(esc(remote::pageCaption(Page::Zones)));
    std::vector<QStringList> zones;
    for (int n = 1; n <= model::kZoneCount; ++n) {
        const QString g = cell(cap::kZone, n, cap::kZoneGroup);
        const QString t = cell(cap::kZone, n, cap::kZoneType);
        const QString m = cell(cap::kZone, n, cap::kZoneModifier);
        // A zone row appears when any of its three cells differs, and then shows all three, so a
        // changed type is read next to its group and modifier.
        if (o.changedOnly && !f.changed(g) && !f.changed(t) && !f.changed(m))
            continue;
        zones.push_back({QString::number(n), f.value(g), f.value(t), f.value(m)});
    }
    html += zones.empty() ? kNothingChanged
                          : table({cap::kZone, cap::kZoneGroup, cap::kZoneType, cap::kZoneModifier}, zones);

    // Users: group and whether active; passwords and key codes only with the secrets.
    html += QStringLiteral("<h2>%1</h2>").arg(esc(remote::pageCaption(Page::Users)));
    QStringList heads = {cap::kUserNumber, cap::kUserGroup, QStringLiteral("Активний"),
                         QStringLiteral("Ключ")};
    if (o.withSecrets)
        heads << cap::kUserPassword << cap::kKeyCode;
    std::vector<QStringList> users;
    QStringList unknown;
    for (int k = 1; k <= model::kUserCount; ++k) {
        // Users are numbered from 1 on the sheet but indexed from 0 in the configuration, hence k
        // - 1 here and for UVICode.
        const QString password = rules::passwordOf(cfg, k - 1, rules::PasswordSource::Packed);
        const bool known = knownPassword(password);
        // Filled before the changedOnly skip below, so the warning names every user whose password
        // is unknown, even one whose row is left out.
        if (!known)
            unknown << QString::number(k);
        const QString g = cell(cap::kUserNumber, k, cap::kUserGroup);
        const QString p = cell(cap::kUserNumber, k, cap::kUserPassword);
        const QString key = cell(cap::kKeyUser, k, cap::kKeyCode);
        if (o.changedOnly && !f.changed(g) && !f.changed(p) && !f.changed(key))
            continue;
        const QString code = cfg.UVICode[size_t(k - 1)];
        // An unknown password prints "невідомо", "0000" prints "ні", and any other four-digit
        // password prints "так".
        const QString active = !known ? kUnknown : password == QLatin1String("0000") ? kNo : kYes;
        QStringList row = {QString::number(k), f.value(g), active, code == model::kEmptyKeyCode ? kNo : kYes};
        // Appended in the same order as the secret heads added above, so each row stays aligned
        // with its heads.
        if (o.withSecrets)
            row << (known ? password : kUnknownPassword) << code;
        users.push_back(row);
    }
    html += users.empty() ? kNothingChanged : table(heads, users);
    if (o.withSecrets && cfg.passwordsHidden)
        html += QStringLiteral("<p>%1</p>").arg(esc(kHiddenPrinted));
    if (!unknown.isEmpty())
        html += QStringLiteral("<p><b>%1</b></p>")
                    .arg(esc(kPasswordsUnknown.arg(unknown.join(QStringLiteral(", ")))));

    // Parameters page.
    html += QStringLiteral("<h2>%1</h2>").arg(esc(remote::pageCaption(Page::Params)));
    Pairs params;
    for (const Field& field : f.all()) {
        // Parameters keep the order compare::fields gives them. A secret field is dropped without
        // withSecrets before the changed filter is applied.
        if (field.page != Page::Params || (field.secret && !o.withSecrets) || !shown(field.caption))
            continue;
        params.add(field.caption, field.value);
    }
    html += params.empty() ? kNothingChanged : params.html();

    return html + QStringLiteral("</body></html>");
}

bool writeSheetPdf(const PanelConfig& cfg, const SheetOptions& options, const QString& path, QString* error) {
    // Works on a copy, so the caller's options keep their invalid time.
    SheetOptions stamped = options;
    // The time of writing, not of the dialog that asked for the file.
    if (!stamped.made.isValid())
        stamped.made = QDateTime::currentDateTime();
    // Drawn in memory first (a sheet is some tens of kilobytes), then written as every other file of
    // the program: all or nothing, and never into a FIFO or over a device.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // Kept in its own block so that the writer is destroyed before the buffer is closed and
        // its bytes are read.
        QPdfWriter writer(&pdf);
        writer.setTitle(kTitle);
        writer.setCreator(QStringLiteral("zorel8z"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QTextDocument doc;
        // The sans-serif style hint lets Qt pick another sans-serif family when DejaVu Sans is not
        // installed.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(9);
        doc.setDefaultFont(font);
        doc.setHtml(sheetHtml(cfg, stamped));
        doc.print(&writer);
    }
    pdf.close();
    QString reason;
    // A sheet with passwords is for its owner's eyes only, whatever file it replaces.
    const model::NewFileMode mode =
        options.withSecrets ? model::NewFileMode::OwnerOnly : model::NewFileMode::AsTheSystemSays;
    // The reason is copied only when the caller passed an error string; the return value alone
    // reports the outcome.
    if (!model::writeFileSafely(path, pdf.data(), reason, mode)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

} // namespace zorel8z::sheet
