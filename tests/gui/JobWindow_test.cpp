// Jobs over several panels from the window's book: sites chosen with clicks (Ctrl, Shift), read or
// given a template through the simulated station on 127.0.0.1, cancelled, closed while they run.
// Each case has a data folder and a book of its own; the test looks into the book through a second
// connection and into the station's panels and requests. Short poll interval; waits are bounded and
// nothing is judged by speed.
#include "gui/BookSupport.h"
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "JobDialog.h"
#include "Settings.h"
#include "TfrmMain.h"
#include "book/Book.h"
#include "jobs/Fleet.h"
#include "records/Journal.h"
#include "records/OperationLog.h"
#include "rules/ConfigCompare.h"
#include "sim/StationSim.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

using namespace zorel8z;
using test::find;
using test::book::siteItem;
using test::rules::U;

namespace {

const QString kOperator = U("Петренко");

enum JobColumn { kPanel, kState, kSeconds, kDetails };

// A panel of the station: valid, and told apart from the others by its APN and a delay.
model::PanelConfig stationPanel(int number) {
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = number;
    c.apn = QStringLiteral("apn%1.example").arg(number);
    c.timeDelay2 = 10 + number % 50;
    c.lines[0] = {1, 2, 0};
    return c;
}

struct Office {
    // `watchdogMs`: how long a panel's read may wait for its block.
    explicit Office(int watchdogMs = 20000) {
        test::guiApp();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        qunsetenv("ZOREL8Z_BOOK");
        bookPath = dataHome.filePath(U("office-book.sqlite"));
        {
            QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
            store.setValue(gui::settings::kBookLocation, bookPath);
            store.setValue(gui::settings::kBookOperator, kOperator);
        }
        EXPECT_TRUE(station.start()) << station.errorString().toStdString();
        gui::WindowOptions options = test::offlineOptions(shell);
        options.remoteTimings.pollMs = 100;
        options.usbTimings.watchdogMs = watchdogMs;
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        test::book::activate(window.get());
        // The station's address in the window's fields, as the installer types it.
        test::clickRadio(w<QRadioButton>("rbtn_Remote"));
        test::typeInto(w<QLineEdit>("meRemoteServerIP"), U("127000000001"));
        test::typeInto(w<QSpinBox>("seRemoteServerPort"), QString::number(station.port()));
    }
    ~Office() {
        window.reset();
        other.reset();
        QApplication::processEvents();
        QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
        store.remove(gui::settings::kBookLocation);
        store.remove(gui::settings::kBookOperator);
    }

    // The book as another program sees it.
    book::Book& book() {
        if (!other) {
            QString error;
            other = book::Book::open(bookPath, &error);
            if (!other)
                ADD_FAILURE() << error.toStdString();
        }
        return *other;
    }
    // A site of the book, with its remote password when given.
    void site(int panel, const QString& password = QString()) {
        book::Site s;
        s.panel = panel;
        s.name = U("Об'єкт %1").arg(panel);
        const book::Result r =
            book().addSite(s, password.isEmpty() ? std::nullopt : std::optional<QString>(password));
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
    }
    // A panel at the station and its site in the book, the password kept there.
    void panel(int number, const QString& password) {
        station.addPanel(quint16(number), password, stationPanel(number));
        site(number, password);
    }

    template <typename W> W* w(const char* name) { return find<W>(*window, name); }
    QString link(int panel) const {
        return records::Link::station(U("127.0.0.1"), station.port(), panel).text();
    }
    // The panels the station was asked about, by the number each request names.
    std::set<int> asked() const {
        std::set<int> out;
        for (const sim::StationRequest& r : station.requests())
            for (const auto& [key, value] : sim::StationSim::parseForm(r.body))
                if (key == QLatin1String("ppk_num"))
                    out.insert(value.toInt());
        return out;
    }

    // The book dialog, its sites chosen as the clicks say: the first plainly, the others with their
    // modifier.
    QDialog* choose(const std::vector<std::pair<int, Qt::KeyboardModifiers>>& clicks) {
        test::book::menu(*window, "N1", "miBook");
        QDialog* d = test::book::dialog(*window, "dlgBook");
        if (!d)
            return nullptr;
        auto* sites = find<QTreeWidget>(*d, "tvSites");
        for (const auto& [panel, mods] : clicks)
            test::book::clickItem(sites, siteItem(sites, panel), mods);
        return d;
    }
    // The job's dialog once every panel has ended.
    QDialog* jobEnded() {
        QDialog* job = test::book::dialog(*window, "dlgJob");
        if (job && !test::waitFor([job] { return find<QPushButton>(*job, "btnJobReport")->isEnabled(); }))
            ADD_FAILURE() << "the job did not end";
        return job;
    }

    QTemporaryDir dataHome;
    QString bookPath;
    sim::StationSim station;
    test::TestShell shell;
    std::unique_ptr<gui::TfrmMain> window;
    std::unique_ptr<book::Book> other;
};

// What the job's table shows, row by row: number and state.
std::vector<std::pair<QString, QString>> rows(QDialog* job) {
    std::vector<std::pair<QString, QString>> out;
    auto* table = find<QTreeWidget>(*job, "tvJob");
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        out.emplace_back(table->topLevelItem(i)->text(kPanel), table->topLevelItem(i)->text(kState));
    return out;
}

QTreeWidgetItem* row(QDialog* job, int panel) {
    auto* table = find<QTreeWidget>(*job, "tvJob");
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        if (table->topLevelItem(i)->text(kPanel) == QString::number(panel))
            return table->topLevelItem(i);
    ADD_FAILURE() << "no row for " << panel;
    return nullptr;
}

std::pair<QString, QString> shows(int panel, jobs::Result result) {
    return {QString::number(panel), jobs::resultText(result)};
}

} // namespace

TEST(JobWindow, ChosenSitesAreReadTogetherAndEachEndsInTheBookAndTheReport) {
    // A panel the station does not know ends at the watchdog.
    Office office(5000);
    office.panel(1201, U("111111"));
    // Kept without a password: the window's is used, when it has one.
    office.station.addPanel(1202, U("222222"), stationPanel(1202));
    office.site(1202);
    office.panel(1203, U("333333"));
    // Unknown to the station.
    office.site(1204, U("444444"));
    // The book keeps a password the panel does not take.
    office.station.addPanel(1205, U("555555"), stationPanel(1205));
    office.site(1205, U("000000"));
    office.site(1206);
    office.station.clearRequests();

    // All six with a click and a Shift+click, then 1204 left out with a Ctrl+click. The window has no
    // password of its own: the panels without one in the book are not sent.
    QDialog* d = office.choose({{1201, {}}, {1206, Qt::ShiftModifier}, {1204, Qt::ControlModifier}});
    ASSERT_NE(d, nullptr);
    test::book::click(d, "btnReadChosen");
    QDialog* job = office.jobEnded();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(rows(job), (std::vector<std::pair<QString, QString>>{
                             shows(1201, jobs::Result::Read), shows(1202, jobs::Result::NoPassword),
                             shows(1203, jobs::Result::Read), shows(1205, jobs::Result::WrongPassword),
                             shows(1206, jobs::Result::NoPassword)}));
    EXPECT_EQ(office.asked(), (std::set<int>{1201, 1203, 1205}));
    // The book's list, shown again as each panel ended, still has the same sites chosen.
    auto* sites = find<QTreeWidget>(*d, "tvSites");
    for (int panel = 1201; panel <= 1206; ++panel)
        EXPECT_EQ(siteItem(sites, panel)->isSelected(), panel != 1204) << panel;
    for (int panel : {1202, 1206})
        EXPECT_EQ(row(job, panel)->text(kDetails), gui::texts::kNoJobPassword) << panel;
    EXPECT_FALSE(row(job, 1205)->text(kDetails).isEmpty());
    for (int panel : {1201, 1203, 1205})
        EXPECT_FALSE(row(job, panel)->text(kSeconds).isEmpty()) << panel;
    EXPECT_TRUE(find<QLabel>(*job, "lblJobProgress")->text().contains(U("успішно 2, з помилками 3")))
        << find<QLabel>(*job, "lblJobProgress")->text().toStdString();

    // Each panel's read is its history: what the station holds, by the operator, over the station.
    for (int panel : {1201, 1203}) {
        SCOPED_TRACE(panel);
        const std::vector<book::Entry> history = office.book().history(panel);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].operation, journal::op::kRead);
        EXPECT_EQ(history[0].outcome, journal::outcome::kOk);
        EXPECT_EQ(history[0].block, U("1-4"));
        EXPECT_EQ(history[0].link, office.link(panel));
        EXPECT_EQ(history[0].operatorName, kOperator);
        model::PanelConfig kept;
        ASSERT_TRUE(office.book().config(history[0].id, kept));
        const model::PanelConfig there = stationPanel(panel);
        EXPECT_EQ(kept.apn, there.apn);
        EXPECT_EQ(kept.timeDelay2, there.timeDelay2);
        EXPECT_EQ(kept.lines, there.lines);
        EXPECT_EQ(kept.users, there.users);
    }
    for (int panel : {1202, 1205, 1206}) {
        SCOPED_TRACE(panel);
        const std::vector<book::Entry> history = office.book().history(panel);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].outcome, journal::outcome::kFailed);
        EXPECT_FALSE(history[0].hasConfig);
    }
    EXPECT_TRUE(office.book().history(1204).empty());

    // The report, saved where the installer says.
    QTemporaryDir files;
    office.shell.savePath = files.filePath(U("report.json"));
    test::book::click(job, "btnJobReport");
    EXPECT_EQ(office.shell.lastFilter, U("JSON (*.json)"));
    QFile file(office.shell.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    jobs::Report report;
    QString problem;
    ASSERT_TRUE(jobs::readReport(file.readAll(), report, problem)) << problem.toStdString();
    EXPECT_EQ(report.operation, U("read"));
    EXPECT_EQ(report.server, U("127.0.0.1:%1").arg(office.station.port()));
    EXPECT_FALSE(report.interrupted);
    ASSERT_EQ(report.panels.size(), 5u);
    const std::pair<int, jobs::Result> reported[] = {{1201, jobs::Result::Read},
                                                     {1202, jobs::Result::NoPassword},
                                                     {1203, jobs::Result::Read},
                                                     {1205, jobs::Result::WrongPassword},
                                                     {1206, jobs::Result::NoPassword}};
    for (size_t k = 0; k < report.panels.size(); ++k) {
        EXPECT_EQ(report.panels[k].panel, reported[k].first);
        EXPECT_EQ(report.panels[k].result, reported[k].second);
    }
    EXPECT_EQ(report.panels[0].history, office.book().history(1201)[0].id);

    // A configuration picked by mistake is not replaced by the report.
    const QString configuration = files.filePath(U("site.json"));
    QFile::copy(QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json"), configuration);
    const QByteArray before = [&] {
        QFile f(configuration);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    office.shell.savePath = files.filePath(U("site.json"));
    test::book::click(job, "btnJobReport");
    ASSERT_EQ(office.shell.messages.size(), 1u);
    EXPECT_EQ(office.shell.messages[0].first, MsgIcon::Error);
    QFile after(configuration);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    office.shell.messages.clear();

    // Over, the job's dialog closes without a question.
    test::book::clickAway(job, "btnJobClose");
    EXPECT_FALSE(test::book::shown(*office.window, "dlgQuestion"));

    // With the window's own password, the site without one is read; the one the station does not
    // know fails alone. The book dialog shows the chosen site's new entry at once.
    test::book::clickAway(d, "btnClose");
    test::typeInto(office.w<QLineEdit>("edPwd"), U("222222"));
    d = office.choose({{1202, {}}, {1204, Qt::ControlModifier}});
    ASSERT_NE(d, nullptr);
    auto* history = find<QTreeWidget>(*d, "tvHistory");
    ASSERT_EQ(history->topLevelItemCount(), 0);
    test::book::click(d, "btnReadChosen");
    job = office.jobEnded();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(rows(job), (std::vector<std::pair<QString, QString>>{shows(1202, jobs::Result::Read),
                                                                   shows(1204, jobs::Result::Unreachable)}));
    EXPECT_EQ(office.book().history(1202).size(), 2u);
    EXPECT_EQ(office.book().history(1202)[0].outcome, journal::outcome::kOk);
    EXPECT_EQ(history->topLevelItemCount(), 1);
    EXPECT_EQ(history->topLevelItem(0)->text(4), office.link(1204));
    test::book::clickAway(job, "btnJobClose");
    test::book::clickAway(d, "btnClose");
    EXPECT_TRUE(office.shell.messages.empty()) << office.shell.texts().join(U("|")).toStdString();
}

TEST(JobWindow, ATemplateGoesToTheChosenPanelsOnlyOnceTheDryRunIsLeftOff) {
    Office office;
    for (int panel : {1201, 1202, 1203})
        office.panel(panel, U("12345%1").arg(panel % 10));
    // The company's delay; 1203 has it already.
    model::PanelConfig shop = stationPanel(1);
    shop.timeDelay2 = 40;
    ASSERT_TRUE(office.book().saveTemplate(U("Магазин"), {rules::Page::Params}, shop).ok());
    // Another, not chosen.
    model::PanelConfig store = stationPanel(2);
    store.apn = U("store.example");
    ASSERT_TRUE(office.book().saveTemplate(U("Склад"), {rules::Page::Network}, store).ok());
    model::PanelConfig has = stationPanel(1203);
    has.timeDelay2 = 40;
    office.station.addPanel(1203, U("123453"), has);
    const auto changed = [&](int panel) {
        model::PanelConfig after = *office.station.panel(quint16(panel));
        after.timeDelay2 = 40;
        return compare::changedFieldNames(compare::onlyPages(
            compare::compareConfigs(*office.station.panel(quint16(panel)), after, rules::Mode::Remote),
            {rules::Page::Params}));
    };
    const QStringList expected1201 = changed(1201);
    ASSERT_FALSE(expected1201.isEmpty());

    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "written");
        QDialog* d = office.choose({{1201, {}}, {1203, Qt::ShiftModifier}, {1202, Qt::ControlModifier}});
        ASSERT_NE(d, nullptr);
        test::book::click(d, "btnApplyTemplateChosen");
        QDialog* which = test::book::dialog(*office.window, "dlgJobTemplate");
        ASSERT_NE(which, nullptr);
        auto* templates = find<QTreeWidget>(*which, "tvJobTemplates");
        ASSERT_EQ(templates->topLevelItemCount(), 2);
        EXPECT_EQ(test::book::column(templates, 0), (QStringList{U("Магазин"), U("Склад")}));
        // The first stands chosen.
        EXPECT_EQ(templates->currentItem(), templates->topLevelItem(0));
        test::book::clickItem(templates, templates->topLevelItem(1));
        test::book::clickItem(templates, templates->topLevelItem(0));
        EXPECT_EQ(find<QCheckBox>(*which, "cbDryRun")->text(), U("Лише показати зміни"));
        if (dryRun)
            test::book::tick(which, "cbDryRun");
        test::book::clickAway(which, "btnAccept");
        QDialog* job = office.jobEnded();
        ASSERT_NE(job, nullptr);
        const jobs::Result changes = dryRun ? jobs::Result::WouldChange : jobs::Result::Written;
        EXPECT_EQ(rows(job), (std::vector<std::pair<QString, QString>>{
                                 shows(1201, changes), shows(1203, jobs::Result::Unchanged)}));
        EXPECT_EQ(row(job, 1201)->text(kDetails), expected1201.join(U("; ")));
        EXPECT_EQ(office.station.panel(1201)->timeDelay2, dryRun ? stationPanel(1201).timeDelay2 : 40);
        // Only a write is history.
        const std::vector<book::Entry> history = office.book().history(1201);
        ASSERT_EQ(history.size(), dryRun ? 0u : 1u);
        if (!dryRun) {
            EXPECT_EQ(history[0].operation, journal::op::kWrite);
            EXPECT_EQ(history[0].outcome, journal::outcome::kOk);
            EXPECT_EQ(history[0].changed, expected1201);
        }
        EXPECT_TRUE(office.book().history(1203).empty());
        test::book::clickAway(job, "btnJobClose");
        test::book::clickAway(d, "btnClose");
    }
    EXPECT_EQ(office.station.panel(1202)->timeDelay2, stationPanel(1202).timeDelay2);
    EXPECT_TRUE(office.shell.messages.empty()) << office.shell.texts().join(U("|")).toStdString();
}

TEST(JobWindow, ACancelledJobStartsNoFurtherPanelAndTheRunningOnesEnd) {
    // The station takes every query and never hands a block over: a panel ends at its watchdog.
    Office office(5000);
    for (int panel = 1201; panel <= 1206; ++panel)
        office.panel(panel, U("654321"));
    sim::StationFaults faults;
    faults.noDataForever = true;
    office.station.setFaults(faults);
    office.station.clearRequests();

    QDialog* d = office.choose({{1201, {}}, {1206, Qt::ShiftModifier}});
    ASSERT_NE(d, nullptr);
    test::book::click(d, "btnReadChosen");
    QDialog* job = test::book::dialog(*office.window, "dlgJob");
    ASSERT_NE(job, nullptr);
    // Four at a time.
    ASSERT_TRUE(test::waitFor([&] {
        return rows(job) == std::vector<std::pair<QString, QString>>{
                                {U("1201"), U("виконується")}, {U("1202"), U("виконується")},
                                {U("1203"), U("виконується")}, {U("1204"), U("виконується")},
                                {U("1205"), U("черга")},       {U("1206"), U("черга")}};
    }));
    EXPECT_FALSE(find<QPushButton>(*job, "btnJobReport")->isEnabled());
    test::book::click(job, "btnJobCancel");
    EXPECT_FALSE(find<QPushButton>(*job, "btnJobCancel")->isEnabled());
    ASSERT_NE(office.jobEnded(), nullptr);
    EXPECT_EQ(rows(job), (std::vector<std::pair<QString, QString>>{
                             shows(1201, jobs::Result::Unreachable), shows(1202, jobs::Result::Unreachable),
                             shows(1203, jobs::Result::Unreachable), shows(1204, jobs::Result::Unreachable),
                             shows(1205, jobs::Result::NotReached), shows(1206, jobs::Result::NotReached)}));
    EXPECT_EQ(office.asked(), (std::set<int>{1201, 1202, 1203, 1204}));
    for (int panel = 1201; panel <= 1206; ++panel)
        EXPECT_EQ(office.book().history(panel).size(), panel <= 1204 ? 1u : 0u) << panel;
    EXPECT_TRUE(find<QLabel>(*job, "lblJobProgress")->text().startsWith(U("Скасовано")));

    QTemporaryDir files;
    office.shell.savePath = files.filePath(U("report.json"));
    test::book::click(job, "btnJobReport");
    QFile file(office.shell.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    jobs::Report report;
    QString problem;
    ASSERT_TRUE(jobs::readReport(file.readAll(), report, problem)) << problem.toStdString();
    EXPECT_TRUE(report.interrupted);
    ASSERT_EQ(report.panels.size(), 6u);
    EXPECT_EQ(report.panels[4].result, jobs::Result::NotReached);
    EXPECT_EQ(report.panels[5].result, jobs::Result::NotReached);
    test::book::clickAway(job, "btnJobClose");
    test::book::clickAway(d, "btnClose");
}

TEST(JobWindow, ClosingARunningJobAsksAndAYesWaitsForThePanelsUnderWay) {
    Office office(5000);
    for (int panel = 1201; panel <= 1206; ++panel)
        office.panel(panel, U("654321"));
    sim::StationFaults faults;
    faults.noDataForever = true;
    office.station.setFaults(faults);

    QDialog* d = office.choose({{1201, {}}, {1206, Qt::ShiftModifier}});
    ASSERT_NE(d, nullptr);
    test::book::click(d, "btnReadChosen");
    QPointer<QDialog> job = test::book::dialog(*office.window, "dlgJob");
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return row(job, 1204)->text(kState) == U("виконується"); }));

    // The close button asks; a no keeps the job going.
    test::book::click(job, "btnJobClose");
    QDialog* question = test::book::dialog(*office.window, "dlgQuestion");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(qobject_cast<QMessageBox*>(question)->text(), gui::texts::kJobCloseAsk);
    EXPECT_EQ(find<QPushButton>(*question, "btnNo")->text(), U("Продовжити"));
    test::book::answer(*office.window, "btnNo");
    ASSERT_TRUE(job && job->isVisible());
    EXPECT_TRUE(find<QPushButton>(*job, "btnJobCancel")->isEnabled());
    EXPECT_EQ(row(job, 1205)->text(kState), U("черга"));

    // So does Escape; a yes starts nothing more, and the dialog goes once the four under way end.
    test::book::activate(job);
    test::pressKey(Qt::Key_Escape);
    ASSERT_NE(test::book::dialog(*office.window, "dlgQuestion"), nullptr);
    test::book::answer(*office.window, "btnYes");
    if (job) {
        EXPECT_FALSE(find<QPushButton>(*job, "btnJobClose")->isEnabled());
        EXPECT_FALSE(find<QPushButton>(*job, "btnJobCancel")->isEnabled());
    }
    ASSERT_TRUE(test::waitFor([&] { return !job || !job->isVisible(); }));
    for (int panel = 1201; panel <= 1206; ++panel)
        EXPECT_EQ(office.book().history(panel).size(), panel <= 1204 ? 1u : 0u) << panel;
    // The book's dialog is there to go on with.
    ASSERT_TRUE(d->isVisible());
    test::book::clickAway(d, "btnClose");
    EXPECT_TRUE(office.shell.messages.empty()) << office.shell.texts().join(U("|")).toStdString();
}

TEST(JobWindow, AWindowThatGoesAwayDropsTheJobItRuns) {
    Office office;
    for (int panel = 1201; panel <= 1205; ++panel)
        office.panel(panel, U("654321"));
    sim::StationFaults faults;
    faults.noDataForever = true;
    office.station.setFaults(faults);
    QDialog* d = office.choose({{1201, {}}, {1205, Qt::ShiftModifier}});
    ASSERT_NE(d, nullptr);
    test::book::click(d, "btnReadChosen");
    QDialog* job = test::book::dialog(*office.window, "dlgJob");
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return row(job, 1204)->text(kState) == U("виконується"); }));
    // The program ends with the job under way: its requests are dropped and nothing of it is kept.
    office.window.reset();
    QApplication::processEvents();
    for (int panel = 1201; panel <= 1205; ++panel)
        EXPECT_TRUE(office.book().history(panel).empty()) << panel;
}
