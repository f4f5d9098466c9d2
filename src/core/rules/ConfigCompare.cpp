/*
 * Compares two panel configurations field by field and renders the differences. fields flattens a
 * PanelConfig into captioned text values in one fixed order, page by page. compareConfigs walks
 * two such lists in step, groups the differing fields into one PageDiff per page, and withholds
 * the values of secret fields. onlyPages, diffText, diffJson and changedFieldNames then filter
 * that result or render it as text, JSON or a list of names.
 */
#include "rules/ConfigCompare.h"

#include "common/Printable.h"
#include "rules/Checks.h"
#include "rules/RemoteMode.h"
#include "texts/Captions.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace zorel8z::compare {

using model::PanelConfig;
using rules::Page;

namespace {

// Index 3 in a two-item list gives "(значення 3 поза списком)". A negative index takes the same
// path.
QString item(const QStringList& items, int index) {
    if (index >= 0 && index < items.size())
        return items[index];
    // A digit no list item stands for is kept as the panel sent it, and shown as such.
    return QStringLiteral("(значення %1 поза списком)").arg(index);
}

QString withUnit(const QString& value, const QString& unit) {
    return value + QLatin1Char(' ') + unit;
}

// Group 0 reads as kSetNone. Group 2 with its indicator on reads as kSetGroup for 2, then ", " and
// kIndicator.
QString setValue(const model::SetInput& in) {
    QString text = in.group == 0 ? captions::kSetNone : captions::kSetGroup.arg(in.group);
    if (in.indicator)
        text += QStringLiteral(", ") + captions::kIndicator;
    return text;
}

// For example, row head "Zone", row 3 and column head "Type" give "Zone 3: Type".
QString cellCaption(const QString& rowHead, int row, const QString& columnHead) {
    return QStringLiteral("%1 %2: %3").arg(rowHead).arg(row).arg(columnHead);
}

// Passes the byte length, so the UTF-8 text is written whole even if it holds a zero character.
void writeString(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

} // namespace

// compareConfigs pairs fields by position, so every add call here must run for every config, in
// the same place. Mode changes only the caption of the panel-number field, never the count or
// order of fields.
std::vector<Field> fields(const PanelConfig& c, rules::Mode mode) {
    std::vector<Field> out;
    // secret marks the fields whose values compareConfigs never copies into a diff: the network
    // password, the user passwords, both level passwords and the key codes.
    const auto add = [&out](Page page, const QString& caption, const QString& value, bool secret = false) {
        out.push_back({page, caption, value, secret});
    };

    add(Page::Network, mode == rules::Mode::Local ? remote::msg::kNumConfLocal : remote::msg::kNumConfRemote,
        QString::number(c.numPPK));
    add(Page::Network, captions::kPassword5, c.pwd, true);
    add(Page::Network, captions::kServerIP, c.serverIP);
    add(Page::Network, captions::kServerPort, QString::number(c.serverPort));
    add(Page::Network, captions::kRedServerIP, c.redIP);
    add(Page::Network, captions::kRedServerPort, QString::number(c.redPort));
    add(Page::Network, captions::kApn1, c.apn);
    add(Page::Network, captions::kApn2, c.apn2);

    for (int k = 0; k < model::kUserCount; ++k) {
        add(Page::Users, cellCaption(captions::kUserNumber, k + 1, captions::kUserGroup),
            c.users[size_t(k)].group);
        // What a write or a save sends for the user, which is the hidden password while the cell
        // shows "****".
        add(Page::Users, cellCaption(captions::kUserNumber, k + 1, captions::kUserPassword),
            rules::passwordOf(c, k, rules::PasswordSource::Packed), true);
    }

    for (int n = 0; n < model::kZoneCount; ++n) {
        const model::ZoneEntry& z = c.lines[size_t(n)];
        add(Page::Zones, cellCaption(captions::kZone, n + 1, captions::kZoneGroup),
            z.groupValid() ? QString::number(z.group) : item({}, z.group));
        add(Page::Zones, cellCaption(captions::kZone, n + 1, captions::kZoneType),
            item(captions::kZoneTypes, z.type));
        add(Page::Zones, cellCaption(captions::kZone, n + 1, captions::kZoneModifier),
            item(captions::kZoneModifiers, z.modifier));
    }

    add(Page::Params, captions::kPPKType, item(captions::kPPKTypes, c.ppkType));
    add(Page::Params, captions::kPwdLevel1, c.PwdLev1, true);
    add(Page::Params, captions::kPwdLevel2, c.PwdLev2, true);
    add(Page::Params, captions::kLowLevel, withUnit(c.LowLevelV, captions::kMillivolts));
    add(Page::Params, captions::kHiLevel, withUnit(c.HiLevelV, captions::kMillivolts));
    add(Page::Params, captions::kUKworkTime, withUnit(QString::number(c.UKworkTime), captions::kMinutes));
    add(Page::Params, captions::kUKon, withUnit(QString::number(c.UKon), captions::kSeconds));
    add(Page::Params, captions::kUKoff, withUnit(QString::number(c.UKoff), captions::kSeconds));
    add(Page::Params, captions::kUKinvert, item(captions::kUKinvertItems, c.UKinvert));
    add(Page::Params, rules::setRowCaption(1, c.Set1.indicator), setValue(c.Set1));
    add(Page::Params, rules::setRowCaption(2, c.Set2.indicator), setValue(c.Set2));
    add(Page::Params, captions::kDelay1, withUnit(QString::number(c.timeDelay), captions::kSeconds));
    add(Page::Params, captions::kDelay2, withUnit(QString::number(c.timeDelay2), captions::kSeconds));

    for (int k = 0; k < model::kUserCount; ++k)
        add(Page::Keys, cellCaption(captions::kKeyUser, k + 1, captions::kKeyCode), c.UVICode[size_t(k)],
            true);
    return out;
}

std::vector<PageDiff> compareConfigs(const PanelConfig& here, const PanelConfig& there, rules::Mode mode) {
    const std::vector<Field> a = fields(here, mode);
    const std::vector<Field> b = fields(there, mode);
    std::vector<PageDiff> out;
    // Both lists have the same fields in the same order: the record's shape is fixed.
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        if (a[k].value == b[k].value)
            continue;
        // A new PageDiff starts whenever the page changes. Because fields lists each page in one
        // run, every page appears at most once, in field order.
        if (out.empty() || out.back().page != a[k].page)
            out.push_back({a[k].page, remote::pageCaption(a[k].page), {}});
        // A secret row carries kDiffers and an empty 'there', so neither value leaves here. A
        // server port of 5000 against 5001 gives a row with both numbers; a changed password gives
        // only kDiffers.
        if (a[k].secret)
            out.back().rows.push_back({a[k].caption, kDiffers, QString(), true});
        else
            out.back().rows.push_back({a[k].caption, a[k].value, b[k].value, false});
    }
    return out;
}

// Keeps the diffs whose page is listed, in the diffs' order rather than the order of `pages`. The
// break stops a page listed twice from being added twice.
std::vector<PageDiff> onlyPages(std::vector<PageDiff> diffs, const std::vector<Page>& pages) {
    std::vector<PageDiff> out;
    for (PageDiff& d : diffs) {
        for (Page p : pages) {
            if (d.page == p) {
                out.push_back(std::move(d));
                break;
            }
        }
    }
    return out;
}

QString diffText(const std::vector<PageDiff>& diffs) {
    // Values come from files and panels: their controls are made visible, each stays on its line.
    const auto shown = [](const QString& value) {
        // A value that is empty or only whitespace shows as "(порожньо)", so a cleared field still
        // appears.
        return value.trimmed().isEmpty() ? QStringLiteral("(порожньо)") : printable(value);
    };
    QString out;
    for (const PageDiff& d : diffs) {
        out += d.caption + QLatin1Char('\n');
        for (const Row& r : d.rows) {
            out += QStringLiteral("  ") + r.caption.trimmed() + QStringLiteral("  ");
            // Writes one line per row: two spaces, the trimmed caption, two spaces, then kDiffers
            // or "here → there".
            out += r.secret ? kDiffers : shown(r.here) + QStringLiteral(" → ") + shown(r.there);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Writes an array of {page, rows:[{caption, here, there, secret}]} objects with two-space
// indentation and a final newline. Secret rows keep the kDiffers and empty there that
// compareConfigs gave them.
QByteArray diffJson(const std::vector<PageDiff>& diffs) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartArray();
    for (const PageDiff& d : diffs) {
        w.StartObject();
        w.Key("page");
        writeString(w, d.caption);
        w.Key("rows");
        w.StartArray();
        for (const Row& r : d.rows) {
            w.StartObject();
            w.Key("caption");
            writeString(w, r.caption);
            w.Key("here");
            writeString(w, r.here);
            w.Key("there");
            writeString(w, r.there);
            w.Key("secret");
            w.Bool(r.secret);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize())) + '\n';
}

// Gives one "page: caption" entry per differing row, secret rows included, with no values.
QStringList changedFieldNames(const std::vector<PageDiff>& diffs) {
    QStringList out;
    for (const PageDiff& d : diffs)
        for (const Row& r : d.rows)
            out << d.caption + QStringLiteral(": ") + r.caption.trimmed();
    return out;
}

} // namespace zorel8z::compare

// The texts declared in ConfigCompare.h: defined once here, not in every file that includes it.
namespace zorel8z::compare {

// Stands in for the values of a secret row in every diff that compareConfigs builds.
const QString kDiffers = QStringLiteral("відрізняється");

} // namespace zorel8z::compare
