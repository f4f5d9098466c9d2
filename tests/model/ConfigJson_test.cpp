/*
 * Checks the JSON form of a panel configuration through configToJson and configFromJson. Random
 * records must come back equal, and texts the window's controls can hold must be accepted. Each
 * refusal must name its key in quotes and leave the target record untouched.
 */
#include "protocol/ConfigJson.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"

#include <gtest/gtest.h>

using namespace zorel8z;
using namespace zorel8z::model;

TEST(ConfigJson, RandomRecordsRoundTrip) {
    test::RandomConfig gen(99);
    for (int k = 0; k < 100; ++k) {
        PanelConfig c = gen.next();
        // Every third record (k of 0, 3, 6 and so on) also gets an eight-digit serial, a
        // three-digit firmware text and an empty group for the fifth user, and these must survive
        // the round trip too.
        if (k % 3 == 0) {
            c.serialNumber = QStringLiteral("00065535");
            c.firmwareVersion = QStringLiteral("256");
            c.users[4].group.clear();
        }
        PanelConfig back;
        QString error;
        // ASSERT rather than EXPECT ends the test at the first failing record, with the parser's
        // error text printed.
        ASSERT_TRUE(configFromJson(configToJson(c), back, error)) << error.toStdString();
        EXPECT_EQ(back, c);
    }
}

TEST(ConfigJson, AcceptsWhatTheControlsCanHold) {
    // The list holds bounds on purpose: numPPK 0 and 65536, and an empty object. It also has eight
    // zone entries, seven of them empty objects that keep their defaults.
    const char* accepted[] = {
        R"({})",
        R"({"numPPK": 0, "apn": ""})",
        R"({"numPPK": 65536})",
        R"({"PwdLev1": "01234"})",
        R"({"pwd": "12"})",
        R"({"Set1": {"group": 8, "indicator": true}})",
        R"({"lines": [{"group":9,"type":4,"modifier":9},{},{},{},{},{},{},{}]})",
    };
    for (const char* json : accepted) {
        PanelConfig c;
        QString error;
        EXPECT_TRUE(configFromJson(QByteArray(json), c, error)) << json << " " << error.toStdString();
    }
    PanelConfig c;
    QString error;
    // A short remote password comes back padded with trailing spaces to six characters.
    ASSERT_TRUE(configFromJson(R"({"pwd": "12"})", c, error));
    EXPECT_EQ(c.pwd, QStringLiteral("12    "));
    EXPECT_EQ(c.users[0].password, QStringLiteral("1234")); // missing keys keep the defaults
}

TEST(ConfigJson, RefusalsNameTheKey) {
    // Each JSON text pairs with the key its error must quote. Nested keys are quoted with a dot,
    // as Set1.group, and a misspelt key or a repeated key is refused by its own name.
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"numPPK": 65537})", "numPPK"},
        {R"({"numPPK": "5"})", "numPPK"},
        {R"({"serverPort": -1})", "serverPort"},
        {R"({"timeDelay": 0})", "timeDelay"},
        {R"({"UKon": 0})", "UKon"},
        {R"({"apn": "a\"b"})", "apn"},
        {R"({"apn2": "київ"})", "apn2"},
        {R"({"apn": "0123456789012345678901234567890"})", "apn"},
        {R"({"PwdLev1": "12a45"})", "PwdLev1"},
        {R"({"HiLevelV": "123456"})", "HiLevelV"},
        {R"({"users": []})", "users"},
        {R"({"Set2": {"group": 0, "indicator": true}})", "Set2"},
        {R"({"Set1": {"group": 9}})", "Set1.group"},
        {R"({"serverIP": "1.2.3.4:5"})", "serverIP"},
        {R"({"UVICode": [1]})", "UVICode"},
        {R"({"numPPk": 1})", "numPPk"},
        {R"({"numPPK": 1, "numPPK": 2})", "numPPK"},
    };
    for (const auto& c : cases) {
        PanelConfig cfg;
        // This is a value other than the default, so a refusal that had applied some keys before
        // failing would show in the last check of the loop.
        cfg.numPPK = 5;
        QString error;
        EXPECT_FALSE(configFromJson(QByteArray(c.json), cfg, error)) << c.json;
        EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.key))))
            << error.toStdString();
        EXPECT_EQ(cfg.numPPK, 5) << c.json; // nothing applied
    }
    PanelConfig cfg;
    QString error;
    // Truncated input fails in the JSON parser itself, so the error carries the invalid-JSON
    // prefix instead of a key name.
    EXPECT_FALSE(configFromJson("{\"numPPK\": ", cfg, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Невірний JSON"))) << error.toStdString();
}
