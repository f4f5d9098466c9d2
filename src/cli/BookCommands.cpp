/*
 * Runs the book, history, approve and template command-line commands against the site book. Each
 * handler parses its arguments with parseOptions and checks panel numbers and entry ids before it
 * calls openBook, so bad arguments never touch the database. It then performs one book operation
 * and prints a confirmation, a plain-text table or indented JSON. It returns kDone on success, a
 * usage line for bad arguments, kNoAnswer when the book cannot be opened, and whatever refusedBy
 * picks when the book turns the operation down.
 */
#include "cli/BookCommands.h"

#include "book/Book.h"
#include "cli/Shared.h"
#include "records/Journal.h"
#include "rules/ConfigCompare.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace zorel8z::cli {

namespace {

// Value options shared by add and edit; siteChange reads each of them into a SiteChange field, so
// an option added here without a matching take call would be accepted and then ignored.
const QStringList kSiteFields = {QStringLiteral("--name"),    QStringLiteral("--address"),
                                 QStringLiteral("--contact"), QStringLiteral("--group"),
                                 QStringLiteral("--notes"),   QStringLiteral("--serial")};

// What a panel number and a history entry's number may be, said once for every command.
const QString kPanelRange = QStringLiteral("номер ППК в ПЦС від 1 до 65536");
const QString kEntryRange = QStringLiteral("номер запису історії: ціле число від 1");

// How a book operation that did not happen ends: the message on stderr; 1 for what the book refused,
// 3 when the database itself failed.
int refusedBy(const book::Result& r) {
    // The book's message gets its newline here, so book texts must not end with one.
    print(stderr, r.message + QLatin1Char('\n'));
    // Only Status::Failed maps to kNoAnswer; NotFound and every other refusal map to kRefused.
    return r.status == book::Status::Failed ? kNoAnswer : kRefused;
}

// True only when the text parses as an integer and lies in 1..numPPK.max: "0" parses but fails the
// range, "abc" fails the parse. On false, panel may still hold the parsed number, so callers stop
// instead of using it.
bool panelNumber(const QString& text, int& panel) {
    bool ok = false;
    panel = text.toInt(&ok);
    return ok && panel >= 1 && panel <= model::ranges::numPPK.max;
}

// Two-space indented JSON, turned back into text because print takes a QString.
QString printJsonDocument(const QJsonDocument& doc) {
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
}

// Only hasPassword is reported, as "passwordStored"; the stored password itself never reaches the
// output.
QJsonObject siteJson(const book::Site& s) {
    return QJsonObject{
        {QStringLiteral("panel"), s.panel},       {QStringLiteral("serial"), s.serial},
        {QStringLiteral("name"), s.name},         {QStringLiteral("address"), s.address},
        {QStringLiteral("contact"), s.contact},   {QStringLiteral("group"), s.group},
        {QStringLiteral("notes"), s.notes},       {QStringLiteral("passwordStored"), s.hasPassword},
        {QStringLiteral("approved"), s.approved}, {QStringLiteral("revision"), s.revision}};
}

// One line per site: number, group, name, address, contact, serial number.
QString siteLine(const book::Site& s) {
    // Empty fields still produce their cell, so each column stays in the same position across
    // lines.
    return QStringList{QString::number(s.panel), s.group, s.name, s.address, s.contact, s.serial}.join(
               QStringLiteral(" | ")) +
           QLatin1Char('\n');
}

// A list as a JSON array, or one line per item.
template <typename T, typename ToJson, typename ToLine>
int printList(const std::vector<T>& items, bool json, ToJson toJson, ToLine toLine) {
    // Returns kDone even for an empty list: JSON mode then prints an empty array, and text mode
    // prints nothing.
    if (json) {
        QJsonArray a;
        for (const T& item : items)
            a.append(toJson(item));
        print(stdout, printJsonDocument(QJsonDocument(a)));
    } else {
        for (const T& item : items)
            print(stdout, toLine(item));
    }
    return kDone;
}

int printSites(const std::vector<book::Site>& sites, bool json) {
    return printList(sites, json, siteJson, siteLine);
}

// The remote password to keep, when the installer asks the book to: --password P, or "-" for the
// first line of standard input. The environment's password is for talking to a station, not for
// keeping.
bool keptPassword(const Options& opt, std::optional<QString>& password, QString& problem) {
    // Without --password the optional stays empty, and the book is not asked to store or change a
    // password.
    if (!opt.has(QStringLiteral("--password")))
        return true;
    QString value;
    // passwordOption resolves "-" to the first line of standard input and fills problem when it
    // cannot get a value.
    if (!passwordOption(opt, value, problem))
        return false;
    password = value;
    return true;
}

// book add / edit: the options that name a site's fields.
bool siteChange(const Options& opt, book::SiteChange& change) {
    // Only options actually given set a field; absent ones stay nullopt, so an edit leaves those
    // fields as they are.
    auto take = [&](const char* name, std::optional<QString>& field) {
        if (opt.has(QLatin1String(name)))
            field = opt.value(QLatin1String(name));
    };
    take("--name", change.name);
    take("--address", change.address);
    take("--contact", change.contact);
    take("--group", change.group);
    take("--notes", change.notes);
    take("--serial", change.serial);
    // Always true; both callers ignore the result.
    return true;
}

// --panel is required and positional arguments are refused; every other site field is optional.
int bookAdd(const QStringList& args, const Command& self) {
    Options opt;
    if (!parseOptions(args, {},
                      kSiteFields + QStringList{QStringLiteral("--panel"), QStringLiteral("--password")},
                      opt) ||
        !opt.positional.isEmpty() || !opt.has(QStringLiteral("--panel")))
        return self.usageLine();
    book::Site site;
    if (!panelNumber(opt.value(QStringLiteral("--panel")), site.panel))
        return usageLine(QStringLiteral("--panel: ") + kPanelRange);
    book::SiteChange change;
    siteChange(opt, change);
    // A new site is created whole, so fields that were not given become empty strings rather than
    // staying unset.
    site.name = change.name.value_or(QString());
    site.address = change.address.value_or(QString());
    site.contact = change.contact.value_or(QString());
    site.group = change.group.value_or(QString());
    site.notes = change.notes.value_or(QString());
    site.serial = change.serial.value_or(QString());
    std::optional<QString> password;
    QString problem;
    if (!keptPassword(opt, password, problem))
        return usageLine(problem);
    // Opened only after every argument check has passed.
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    const book::Result r = b->addSite(site, password);
    if (!r.ok())
        return refusedBy(r);
    print(stdout, QStringLiteral("Об'єкт № %1 додано до книги.\n").arg(site.panel));
    return kDone;
}

int bookEdit(const QStringList& args, const Command& self) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--forget-password")},
                      kSiteFields + QStringList{QStringLiteral("--panel"), QStringLiteral("--password"),
                                                QStringLiteral("--revision")},
                      opt) ||
        !opt.positional.isEmpty() || !opt.has(QStringLiteral("--panel")))
        return self.usageLine();
    int panel = 0;
    if (!panelNumber(opt.value(QStringLiteral("--panel")), panel))
        return usageLine(QStringLiteral("--panel: ") + kPanelRange);
    // -1 is passed to editSite unless numberOption takes a --revision value in 1..INT_MAX.
    int revision = -1;
    QString problem;
    if (!numberOption(opt, QStringLiteral("--revision"), 1, std::numeric_limits<int>::max(), revision,
                      problem))
        return usageLine(problem);
    book::SiteChange change;
    siteChange(opt, change);
    // Read before --forget-password is handled, so giving both options can be caught as a
    // conflict.
    if (!keptPassword(opt, change.password, problem))
        return usageLine(problem);
    if (opt.has(QStringLiteral("--forget-password"))) {
        if (change.password)
            return usageLine(QStringLiteral("--password і --forget-password разом не вживаються"));
        // An empty string is the request to forget the stored password, which is distinct from
        // nullopt, meaning leave it as is.
        change.password = QStringLiteral("");
    }
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    const book::Result r = b->editSite(panel, change, revision);
    if (!r.ok())
        return refusedBy(r);
    print(stdout, QStringLiteral("Об'єкт № %1 змінено.\n").arg(panel));
    return kDone;
}

int bookList(const QStringList& args, const Command& self) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--json")}, {QStringLiteral("--group")}, opt) ||
        !opt.positional.isEmpty())
        return self.usageLine();
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    // The --group value goes straight to sites() as a filter; --json only changes the output
    // format.
    return printSites(b->sites(opt.value(QStringLiteral("--group"))), opt.has(QStringLiteral("--json")));
}

int bookFind(const QStringList& args, const Command& self) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--json")}, {}, opt) || opt.positional.size() != 1)
        return self.usageLine();
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    return printSites(b->find(opt.positional[0], 0), opt.has(QStringLiteral("--json")));
}

// Shows one site as labelled lines or as one JSON object; an unknown panel number is reported as
// NotFound and exits with kRefused.
int bookShow(const QStringList& args, const Command& self) {
    Options opt;
    int panel = 0;
    if (!parseOptions(args, {QStringLiteral("--json")}, {}, opt) || opt.positional.size() != 1)
        return self.usageLine();
    if (!panelNumber(opt.positional[0], panel))
        return usageLine(kPanelRange);
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    const std::optional<book::Site> s = b->site(panel);
    if (!s)
        return refusedBy(book::Result::fail(book::Status::NotFound, book::texts::kNoSite.arg(panel)));
    if (opt.has(QStringLiteral("--json"))) {
        print(stdout, printJsonDocument(QJsonDocument(siteJson(*s))));
        return kDone;
    }
    // The first arg fills %1, the eight-argument arg fills %2..%9 in one pass, and the last fills
    // %10. approved is an entry number, and 0 prints as none.
    const QString text =
        QStringLiteral("№ ППК в ПЦС: %1\nСерійний номер: %2\nНазва: %3\nАдреса: %4\nКонтакт: %5\n"
                       "Група: %6\nПримітки: %7\nПароль віддаленого конфігурування: %8\n"
                       "Затверджена конфігурація: %9\nРедакція: %10\n")
            .arg(s->panel)
            .arg(s->serial, s->name, s->address, s->contact, s->group, s->notes,
                 s->hasPassword ? QStringLiteral("збережено") : QStringLiteral("не збережено"),
                 s->approved ? QStringLiteral("запис %1").arg(s->approved) : QStringLiteral("немає"))
            .arg(s->revision);
    print(stdout, text);
    return kDone;
}

// Removes only the site record; the message tells the user that its history entries stay in the
// book.
int bookRemove(const QStringList& args, const Command& self) {
    Options opt;
    int panel = 0;
    if (!parseOptions(args, {}, {}, opt) || opt.positional.size() != 1)
        return self.usageLine();
    if (!panelNumber(opt.positional[0], panel))
        return usageLine(kPanelRange);
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    const book::Result r = b->removeSite(panel);
    if (!r.ok())
        return refusedBy(r);
    print(stdout, QStringLiteral("Об'єкт № %1 вилучено з книги; його історія залишилась.\n").arg(panel));
    return kDone;
}

// Time is written in ISO format, changed becomes a JSON array, and "configuration" says only
// whether the entry holds a stored config.
QJsonObject entryJson(const book::Entry& e) {
    return QJsonObject{{QStringLiteral("id"), e.id},
                       {QStringLiteral("panel"), e.panel},
                       {QStringLiteral("serial"), e.serial},
                       {QStringLiteral("time"), e.time.toString(Qt::ISODate)},
                       {QStringLiteral("operator"), e.operatorName},
                       {QStringLiteral("operation"), e.operation},
                       {QStringLiteral("link"), e.link},
                       {QStringLiteral("block"), e.block},
                       {QStringLiteral("outcome"), e.outcome},
                       {QStringLiteral("message"), e.message},
                       {QStringLiteral("changed"), QJsonArray::fromStringList(e.changed)},
                       {QStringLiteral("note"), e.note},
                       {QStringLiteral("configuration"), e.hasConfig},
                       {QStringLiteral("approved"), e.approved}};
}

// Seven fixed cells, then optional cells added only when set, so lines vary in length.
QString entryLine(const book::Entry& e) {
    QStringList cells{QString::number(e.id),
                      e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      e.operatorName,
                      journal::operationText(e.operation),
                      e.link,
                      e.block,
                      journal::outcomeText(e.outcome)};
    if (e.approved)
        cells << QStringLiteral("затверджено");
    if (!e.changed.isEmpty())
        cells << QStringLiteral("змінено: ") + e.changed.join(QStringLiteral(", "));
    if (!e.message.isEmpty())
        cells << e.message;
    if (!e.note.isEmpty())
        cells << QStringLiteral("примітка: ") + e.note;
    return cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
}

} // namespace

// The first argument picks the subcommand and the rest go to it; no argument or an unknown name
// prints the usage line.
int bookCommand(const Command& self, const QStringList& args) {
    if (args.isEmpty())
        return self.usageLine();
    const QString sub = args[0];
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("add"))
        return bookAdd(rest, self);
    if (sub == QLatin1String("edit"))
        return bookEdit(rest, self);
    if (sub == QLatin1String("list"))
        return bookList(rest, self);
    if (sub == QLatin1String("find"))
        return bookFind(rest, self);
    if (sub == QLatin1String("show"))
        return bookShow(rest, self);
    if (sub == QLatin1String("remove"))
        return bookRemove(rest, self);
    return self.usageLine();
}

// Three modes for one panel: list its history; --get ID -o FILE to write that entry's stored
// config to a file; or --note ID TEXT, where the second positional is the note text.
int historyCommand(const Command& self, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--json")},
                      {QStringLiteral("--get"), QStringLiteral("-o"), QStringLiteral("--note")}, opt) ||
        opt.positional.isEmpty() || opt.positional.size() > 2)
        return self.usageLine();
    int panel = 0;
    if (!panelNumber(opt.positional[0], panel))
        return usageLine(kPanelRange);
    const bool get = opt.has(QStringLiteral("--get"));
    const bool note = opt.has(QStringLiteral("--note"));
    // --get needs -o and excludes --note; -o is only allowed with --get; --note needs exactly two
    // positionals, and every other mode exactly one. For example, "5 --note 12 text" passes, while
    // "5 --get 12" without -o is refused.
    if ((get && (!opt.has(QStringLiteral("-o")) || note)) || (!get && opt.has(QStringLiteral("-o"))) ||
        (note && opt.positional.size() != 2) || (!note && opt.positional.size() != 1))
        return self.usageLine();
    qint64 id = 0;
    if (get || note) {
        bool ok = false;
        id = opt.value(get ? QStringLiteral("--get") : QStringLiteral("--note")).toLongLong(&ok);
        if (!ok || id < 1)
            return usageLine(kEntryRange);
    }
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    // The site must exist before its history is read, so an unknown panel gets the no-site message
    // rather than an empty list.
    if (!b->site(panel))
        return refusedBy(book::Result::fail(book::Status::NotFound, book::texts::kNoSite.arg(panel)));
    const std::vector<book::Entry> entries = b->history(panel);
    // Checks the id against this panel's history only, so an entry belonging to another panel is
    // refused even though it exists in the book.
    auto ofSite = [&](qint64 wanted) {
        for (const book::Entry& e : entries)
            if (e.id == wanted)
                return true;
        return false;
    };
    if (get || note) {
        if (!ofSite(id))
            return refusedBy(
                book::Result::fail(book::Status::NotFound, book::texts::kNoEntryOfSite.arg(id).arg(panel)));
    }
    if (note) {
        const book::Result r = b->setNote(id, opt.positional[1]);
        return r.ok() ? kDone : refusedBy(r);
    }
    if (get) {
        model::PanelConfig cfg;
        QString error;
        // Fails when the entry's config cannot be read; the book's error goes to stderr and the
        // exit is kRefused.
        if (!b->config(id, cfg, &error)) {
            print(stderr, error + QLatin1Char('\n'));
            return kRefused;
        }
        StderrUi ui;
        const QString out = opt.value(QStringLiteral("-o"));
        // Checked after the config is read and before anything is written.
        if (refuseNonFileTarget(out, ui))
            return kRefused;
        return storeConfig(out, cfg, ui) ? kDone : kRefused;
    }
    return printList(entries, opt.has(QStringLiteral("--json")), entryJson, entryLine);
}

// The optional second positional is an entry id; when it is missing, 0 is passed and approve
// reports the entry it approved through approved, which is then printed.
int approveCommand(const Command& self, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {}, {}, opt) || opt.positional.isEmpty() || opt.positional.size() > 2)
        return self.usageLine();
    int panel = 0;
    if (!panelNumber(opt.positional[0], panel))
        return usageLine(kPanelRange);
    qint64 id = 0;
    if (opt.positional.size() == 2) {
        bool ok = false;
        id = opt.positional[1].toLongLong(&ok);
        if (!ok || id < 1)
            return usageLine(kEntryRange);
    }
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    qint64 approved = 0;
    const book::Result r = b->approve(panel, id, &approved);
    if (!r.ok())
        return refusedBy(r);
    print(stdout, QStringLiteral("Об'єкт № %1: затверджено запис %2.\n").arg(panel).arg(approved));
    return kDone;
}

int templateCommand(const Command& self, const QStringList& args) {
    if (args.isEmpty())
        return self.usageLine();
    const QString sub = args[0];
    Options opt;
    StderrUi ui;
    if (sub == QLatin1String("save")) {
        if (!parseOptions(args.mid(1), {}, {QStringLiteral("--pages")}, opt) || opt.positional.size() != 2)
            return self.usageLine();
        // Starts from all pages; parsePages replaces the list only when --pages is given, and a
        // bad list gets the usage hint.
        std::vector<rules::Page> pages = book::allPages();
        if (opt.has(QStringLiteral("--pages")) &&
            !book::parsePages(opt.value(QStringLiteral("--pages")), pages))
            return usageLine(
                QStringLiteral("--pages: сторінки через кому з network, users, zones, params, keys"));
        model::PanelConfig cfg;
        // The config file is loaded before the book is opened, so a bad file fails without
        // touching the database.
        if (!loadConfig(opt.positional[1], cfg, ui))
            return kRefused;
        book::Book* b = openBook();
        if (!b)
            return kNoAnswer;
        const book::Result r = b->saveTemplate(opt.positional[0], pages, cfg);
        if (!r.ok())
            return refusedBy(r);
        // The name is trimmed in the message, matching how it is shown elsewhere.
        print(stdout, QStringLiteral("Шаблон \"%1\" збережено (%2).\n")
                          .arg(opt.positional[0].trimmed(), book::pagesText(pages)));
        return kDone;
    }
    if (sub == QLatin1String("list")) {
        if (!parseOptions(args.mid(1), {QStringLiteral("--json")}, {}, opt) || !opt.positional.isEmpty())
            return self.usageLine();
        book::Book* b = openBook();
        if (!b)
            return kNoAnswer;
        const std::vector<book::Template> all = b->templates();
        if (opt.has(QStringLiteral("--json"))) {
            QJsonArray a;
            for (const book::Template& t : all)
                a.append(QJsonObject{
                    {QStringLiteral("name"), t.name},
                    {QStringLiteral("pages"),
                     QJsonArray::fromStringList(book::pagesText(t.pages).split(QLatin1Char(',')))},
                    {QStringLiteral("updated"), t.updated.toString(Qt::ISODate)}});
            print(stdout, printJsonDocument(QJsonDocument(a)));
        } else {
            for (const book::Template& t : all)
                print(stdout, t.name + QStringLiteral(" | ") + book::pagesText(t.pages) + QLatin1Char('\n'));
        }
        return kDone;
    }
    if (sub == QLatin1String("apply")) {
        if (!parseOptions(args.mid(1), {}, {QStringLiteral("-o")}, opt) || opt.positional.size() != 2 ||
            !opt.has(QStringLiteral("-o")))
            return self.usageLine();
        const QString out = opt.value(QStringLiteral("-o"));
        model::PanelConfig cfg;
        if (!loadConfig(opt.positional[1], cfg, ui))
            return kRefused;
        // The output target is checked before the template lookup, so no file is written when
        // either step fails.
        if (refuseNonFileTarget(out, ui))
            return kRefused;
        book::Book* b = openBook();
        if (!b)
            return kNoAnswer;
        const std::optional<book::Template> t = b->templateNamed(opt.positional[0]);
        if (!t)
            return refusedBy(
                book::Result::fail(book::Status::NotFound, book::texts::kNoTemplate.arg(opt.positional[0])));
        model::PanelConfig applied = cfg;
        // Only a copy is changed, so cfg keeps the file's values for the diff that follows.
        book::applyTemplate(applied, t->config, t->pages);
        // What changed, as diff prints it: the file's values on the left, the template's on the right.
        print(stdout, compare::diffText(compare::compareConfigs(cfg, applied)));
        // The diff has already been printed when storing fails, and the exit is then kRefused.
        return storeConfig(out, applied, ui) ? kDone : kRefused;
    }
    if (sub == QLatin1String("remove")) {
        if (!parseOptions(args.mid(1), {}, {}, opt) || opt.positional.size() != 1)
            return self.usageLine();
        book::Book* b = openBook();
        if (!b)
            return kNoAnswer;
        // The book decides how the name is matched; the message below prints the name trimmed.
        const book::Result r = b->removeTemplate(opt.positional[0]);
        if (!r.ok())
            return refusedBy(r);
        print(stdout, QStringLiteral("Шаблон \"%1\" видалено.\n").arg(opt.positional[0].trimmed()));
        return kDone;
    }
    return self.usageLine();
}

} // namespace zorel8z::cli
