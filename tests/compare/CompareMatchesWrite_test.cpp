// The comparison is what the check after a write rests on: "Записане перевірено." is said when it
// finds no difference. A field it forgot would let a write that did not land be called verified.
// Property: over random pairs of configurations that differ in a few fields, the comparison finds no
// difference exactly when the bytes a write sends are the same.
#include "protocol/FrameCodec.h"
#include "protocol/TController.h"
#include "rules/ConfigCompare.h"
#include "support/RandomConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zorel8z;
using model::PanelConfig;

namespace {

// Each field a configuration holds, copied from one record to another.
const std::vector<std::function<void(PanelConfig&, const PanelConfig&)>>& fieldCopies() {
    static const std::vector<std::function<void(PanelConfig&, const PanelConfig&)>> copies = {
        [](PanelConfig& to, const PanelConfig& from) { to.numPPK = from.numPPK; },
        [](PanelConfig& to, const PanelConfig& from) { to.serverIP = from.serverIP; },
        [](PanelConfig& to, const PanelConfig& from) { to.serverPort = from.serverPort; },
        [](PanelConfig& to, const PanelConfig& from) { to.apn = from.apn; },
        [](PanelConfig& to, const PanelConfig& from) { to.apn2 = from.apn2; },
        [](PanelConfig& to, const PanelConfig& from) { to.pwd = from.pwd; },
        [](PanelConfig& to, const PanelConfig& from) { to.PwdLev1 = from.PwdLev1; },
        [](PanelConfig& to, const PanelConfig& from) { to.PwdLev2 = from.PwdLev2; },
        [](PanelConfig& to, const PanelConfig& from) { to.LowLevelV = from.LowLevelV; },
        [](PanelConfig& to, const PanelConfig& from) { to.HiLevelV = from.HiLevelV; },
        [](PanelConfig& to, const PanelConfig& from) { to.ppkType = from.ppkType; },
        [](PanelConfig& to, const PanelConfig& from) { to.timeDelay = from.timeDelay; },
        [](PanelConfig& to, const PanelConfig& from) { to.timeDelay2 = from.timeDelay2; },
        [](PanelConfig& to, const PanelConfig& from) { to.UKworkTime = from.UKworkTime; },
        [](PanelConfig& to, const PanelConfig& from) { to.UKon = from.UKon; },
        [](PanelConfig& to, const PanelConfig& from) { to.UKoff = from.UKoff; },
        [](PanelConfig& to, const PanelConfig& from) { to.UKinvert = from.UKinvert; },
        [](PanelConfig& to, const PanelConfig& from) { to.Set1 = from.Set1; },
        [](PanelConfig& to, const PanelConfig& from) { to.Set2 = from.Set2; },
        [](PanelConfig& to, const PanelConfig& from) { to.redIP = from.redIP; },
        [](PanelConfig& to, const PanelConfig& from) { to.redPort = from.redPort; },
        [](PanelConfig& to, const PanelConfig& from) { to.users = from.users; },
        [](PanelConfig& to, const PanelConfig& from) { to.lines = from.lines; },
        [](PanelConfig& to, const PanelConfig& from) { to.UVICode = from.UVICode; },
    };
    return copies;
}

// One element of a table (a user, a zone, a key code) from the other record.
void copyOneRow(PanelConfig& to, const PanelConfig& from, test::RandomConfig& random) {
    const int row = random.pick(0, model::kZoneCount - 1);
    switch (random.pick(0, 2)) {
    case 0:
        to.users[size_t(random.pick(0, model::kUserCount - 1))] = from.users[size_t(row)];
        break;
    case 1:
        to.lines[size_t(row)] = from.lines[size_t(row)];
        break;
    default:
        to.UVICode[size_t(random.pick(0, model::kUserCount - 1))] = from.UVICode[size_t(row)];
        break;
    }
}

QString sent(const PanelConfig& cfg) {
    return model::buildWriteFrame(controller::TController(), cfg, true);
}

} // namespace

TEST(CompareMatchesWrite, NoDifferenceExactlyWhenTheWriteSendsTheSameBytes) {
    test::RandomConfig random(20261211);
    int equal = 0;
    int different = 0;
    for (int round = 0; round < 3000; ++round) {
        const PanelConfig a = random.next();
        const PanelConfig other = random.next();
        PanelConfig b = a;
        // None, one or a few fields (or rows of a table) taken from another configuration.
        const int changes = random.pick(0, 3);
        for (int k = 0; k < changes; ++k) {
            if (random.pick(0, 1) == 0)
                fieldCopies()[size_t(random.pick(0, int(fieldCopies().size()) - 1))](b, other);
            else
                copyOneRow(b, other, random);
        }
        const bool sameBytes = sent(a) == sent(b);
        const bool noDifference = compare::compareConfigs(a, b).empty();
        ASSERT_EQ(noDifference, sameBytes)
            << "round " << round << ": the comparison "
            << (noDifference ? "finds nothing" : "finds a difference") << " where the write sends "
            << (sameBytes ? "the same bytes" : "other bytes") << "\n"
            << compare::diffText(compare::compareConfigs(a, b)).toStdString();
        (sameBytes ? equal : different)++;
    }
    // Both sides of the property were tried.
    EXPECT_GT(equal, 100);
    EXPECT_GT(different, 100);
}

// Each field alone: a difference in it is found, and it changes what a write sends.
TEST(CompareMatchesWrite, EveryFieldCounts) {
    test::RandomConfig random(7);
    for (size_t field = 0; field < fieldCopies().size(); ++field) {
        int tried = 0;
        for (int round = 0; round < 50 && tried < 5; ++round) {
            const PanelConfig a = random.next();
            PanelConfig b = a;
            fieldCopies()[field](b, random.next());
            if (sent(a) == sent(b))
                continue;
            ++tried;
            EXPECT_FALSE(compare::compareConfigs(a, b).empty()) << "field " << field;
        }
        EXPECT_GT(tried, 0) << "field " << field << " never changed the bytes a write sends";
    }
}
