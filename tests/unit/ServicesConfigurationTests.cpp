/*
 * Tests ServicesConfiguration, which reads broker settings from JSON text or from a file and
 * throws ServicesConfigurationError naming a problem. A parameterised suite runs each
 * ConfigurationCase: it expects acceptance when problem is null, and otherwise an error whose
 * message contains problem. Other tests read every field of the Complete case and load the
 * services.json shipped in the main bundle. They also check that errors do not echo the password,
 * and that the CA file must be a small regular file in a real temporary directory.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/services/ServicesConfiguration.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {
using testing::HasSubstr;

// name becomes the test name suffix, so it must be unique and use only letters, digits and
// underscores.
struct ConfigurationCase {
    const char* name;
    const char* text;
    // None for a configuration that is valid.
    const char* problem;
};

// Problems are matched as substrings, so a short one such as "broker.port must be an integer" also
// matches a longer range message. Port 0 and 65536 are refused while 65535 is accepted, and
// keepAliveSeconds 2 falls below the allowed 5.
const ConfigurationCase configurationCases[] = {
    {"Minimal", R"({"broker": {"host": "127.0.0.1", "port": 1883, "topicPrefix": "astro-vane/devices/"}})", nullptr},
    {"Complete",
        R"({"broker": {"host": "mqtt.example.org", "port": 8883, "topicPrefix": "av/", "username": "u", "password": "p",
            "tls": {"caFile": "/etc/ssl/ca.pem"}}, "keepAliveSeconds": 30})",
        nullptr},
    {"HighestPort", R"({"broker": {"host": "h", "port": 65535, "topicPrefix": ""}})", nullptr},
    {"NotJson", R"({"broker": {"host": "h", "port": 1883,)", "not valid JSON"},
    {"NotAnObject", R"(["broker"])", "must be a JSON object"},
    {"MissingBroker", R"({"keepAliveSeconds": 30})", "broker is missing"},
    {"BrokerNotAnObject", R"({"broker": "127.0.0.1:1883"})", "broker must be an object"},
    {"MissingHost", R"({"broker": {"port": 1883, "topicPrefix": "p/"}})", "broker.host is missing"},
    {"EmptyHost", R"({"broker": {"host": "", "port": 1883, "topicPrefix": "p/"}})", "broker.host must not be empty"},
    {"MissingPort", R"({"broker": {"host": "h", "topicPrefix": "p/"}})", "broker.port is missing"},
    {"MissingTopicPrefix", R"({"broker": {"host": "h", "port": 1883}})", "broker.topicPrefix is missing"},
    {"PortZero", R"({"broker": {"host": "h", "port": 0, "topicPrefix": "p/"}})", "broker.port must be an integer from 1 to 65535"},
    {"PortTooHigh", R"({"broker": {"host": "h", "port": 65536, "topicPrefix": "p/"}})", "broker.port must be an integer"},
    {"PortAsText", R"({"broker": {"host": "h", "port": "1883", "topicPrefix": "p/"}})", "broker.port must be an integer"},
    {"PortFractional", R"({"broker": {"host": "h", "port": 1883.5, "topicPrefix": "p/"}})", "broker.port must be an integer"},
    {"HostNotText", R"({"broker": {"host": 127, "port": 1883, "topicPrefix": "p/"}})", "broker.host must be a string"},
    {"PrefixWithPlus", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "devices/+/"}})", "must not contain the MQTT wildcards"},
    {"PrefixWithHash", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "devices/#"}})", "must not contain the MQTT wildcards"},
    {"PasswordWithoutUser", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "password": "p"}})",
        "broker.password needs broker.username"},
    {"TlsWithoutCaFile", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "tls": {}}})", "broker.tls.caFile is missing"},
    {"KeepAliveTooShort", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/"}, "keepAliveSeconds": 2})",
        "keepAliveSeconds must be an integer from 5 to 65535"},
    // Numbers the JSON library cannot hold, wherever they are.
    {"HugeNumberInUnknownMember", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/"}, "comment": -1e999})",
        "not valid JSON (a number is out of range)"},
    {"HugePort", R"({"broker": {"host": "h", "port": 1e400, "topicPrefix": "p/"}})", "not valid JSON (a number is out of range)"},
    {"HugeNumberDeepInsideTls", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "tls": {"caFile": "/ca", "x": [[2e308]]}}})",
        "not valid JSON (a number is out of range)"},
    {"PortBeyondEveryInteger", R"({"broker": {"host": "h", "port": 18446744073709551617, "topicPrefix": "p/"}})",
        "broker.port must be an integer"},
    {"PortWrappingToValid", R"({"broker": {"host": "h", "port": 18446744073709551615, "topicPrefix": "p/"}})",
        "broker.port must be an integer"},
    // C strings end at the first NUL: the text after it would be dropped without a word.
    {"NulInTopicPrefix", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "astro-vane/devices/\u0000x"}})",
        "broker.topicPrefix must not contain the character NUL"},
    {"NulInHost", R"({"broker": {"host": "127.0.0.1\u0000.example", "port": 1883, "topicPrefix": "p/"}})",
        "broker.host must not contain the character NUL"},
    {"NulInPassword", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "username": "u", "password": "\u0000"}})",
        "broker.password must not contain the character NUL"},
    {"NulInCaFile", R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "tls": {"caFile": "/ca.pem\u0000.txt"}}})",
        "broker.tls.caFile must not contain the character NUL"},
};

class ServicesConfigurationValidation : public testing::TestWithParam<ConfigurationCase> {};

TEST_P(ServicesConfigurationValidation, AcceptsOrNamesTheProblem)
{
    const auto& configurationCase = GetParam();
    // A null problem marks a valid case, which must parse without throwing.
    if (configurationCase.problem == nullptr) {
        EXPECT_NO_THROW(ServicesConfiguration::fromText(configurationCase.text));
        return;
    }
    try {
        ServicesConfiguration::fromText(configurationCase.text);
        // Records a failure without stopping. Any exception other than ServicesConfigurationError
        // escapes, and gtest reports it as a failure.
        ADD_FAILURE() << "accepted a configuration with this problem: " << configurationCase.problem;
    } catch (const ServicesConfigurationError& error) {
        EXPECT_THAT(error.what(), HasSubstr(configurationCase.problem));
    }
}

// Names each instance after its case, e.g.
// Cases/ServicesConfigurationValidation.AcceptsOrNamesTheProblem/PortZero.
INSTANTIATE_TEST_SUITE_P(Cases, ServicesConfigurationValidation, testing::ValuesIn(configurationCases),
    [](const testing::TestParamInfo<ConfigurationCase>& info) { return std::string(info.param.name); });

TEST(ServicesConfiguration, ReadsEveryField)
{
    // Index 1 is the Complete case; reordering configurationCases would make this test read
    // another case.
    const auto configuration = ServicesConfiguration::fromText(configurationCases[1].text);
    EXPECT_EQ(configuration.broker.host, "mqtt.example.org");
    EXPECT_EQ(configuration.broker.port, 8883);
    EXPECT_EQ(configuration.broker.topicPrefix, "av/");
    EXPECT_EQ(configuration.broker.username, "u");
    EXPECT_EQ(configuration.broker.password, "p");
    EXPECT_EQ(configuration.broker.tlsCaFile, std::filesystem::path("/etc/ssl/ca.pem"));
    EXPECT_EQ(configuration.keepAliveSeconds, 30);
}

TEST(ServicesConfiguration, ShippedFileConnectsToTheLocalBrokerWithoutCredentials)
{
    // Reads the services.json actually found in the main bundle, so this fails if the file is
    // absent from the bundle or differs in the fields below.
    const auto path = NSBundle::mainBundle()->pathForResourceOfType("services", "json");
    ASSERT_TRUE(path.has_value());
    const auto configuration = ServicesConfiguration::fromFile(*path);
    EXPECT_EQ(configuration.broker.host, "127.0.0.1");
    EXPECT_EQ(configuration.broker.port, 1883);
    EXPECT_EQ(configuration.broker.topicPrefix, "astro-vane/devices/");
    EXPECT_FALSE(configuration.broker.username.has_value());
    EXPECT_FALSE(configuration.broker.password.has_value());
    EXPECT_FALSE(configuration.broker.tlsCaFile.has_value());
    // The shipped file must either omit keepAliveSeconds or set the default value.
    EXPECT_EQ(configuration.keepAliveSeconds, ServicesConfiguration::defaultKeepAliveSeconds);
}

// The JSON parser's own messages quote the text around the error.
TEST(ServicesConfiguration, ErrorsNeverQuoteThePassword)
{
    // Four ways to fail with a password present: a bad port, an invalid escape inside the
    // password, text cut off inside the password, and a password without a username.
    const char* texts[] = {
        R"({"broker": {"host": "h", "port": 0, "topicPrefix": "p/", "username": "u", "password": "hunter2-secret"}})",
        R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "username": "u", "password": "hunter2-secret\q"}})",
        R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "username": "u", "password": "hunter2-secret)",
        R"({"broker": {"host": "h", "port": 1883, "topicPrefix": "p/", "password": "hunter2-secret"}})",
    };
    for (const auto* text : texts) {
        SCOPED_TRACE(text);
        try {
            ServicesConfiguration::fromText(text);
            ADD_FAILURE() << "accepted";
        } catch (const ServicesConfigurationError& error) {
            // Checks only a prefix of the password, so a partly quoted password is caught too.
            EXPECT_THAT(error.what(), testing::Not(HasSubstr("hunter2")));
        }
    }
}

// libmosquitto opens the CA file itself, blocking: a FIFO there would hang the connection forever.
TEST(ServicesConfiguration, RefusesACaFileThatIsNotASmallRegularFile)
{
    const TemporaryDirectory directory;
    const auto folder = directory.path();
    // mkfifo returns 0 on success; mode 0600 lets only the owner read and write.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    // Creates an empty file, then resize_file makes it one byte longer than maximumCaFileBytes
    // without writing its content.
    std::ofstream(folder / "huge") << "";
    std::filesystem::resize_file(folder / "huge", ServicesConfiguration::maximumCaFileBytes + 1);
    // A single header line is accepted, so only the kind and size of the file are checked here,
    // not its content.
    std::ofstream(folder / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    const std::pair<const char*, const char*> cases[] = {
        {"fifo", "is not a regular file"},
        {"folder", "is not a regular file"},
        {"missing", "No such file or directory"},
        {"huge", "is larger than"},
        {"ca.pem", nullptr},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        const auto services = folder / "services.json";
        // trunc rewrites services.json on each pass. The path goes into the JSON unescaped, so it
        // must hold no quote or backslash.
        std::ofstream(services, std::ios::trunc)
            << R"({"broker": {"host": "h", "port": 8883, "topicPrefix": "p/", "tls": {"caFile": ")" << (folder / name).string() << R"("}}})";
        if (problem == nullptr) {
            EXPECT_NO_THROW(ServicesConfiguration::fromFile(services));
            continue;
        }
        try {
            ServicesConfiguration::fromFile(services);
            ADD_FAILURE() << "accepted";
        } catch (const ServicesConfigurationError& error) {
            // The message must carry the field name, the full path and the reason, e.g.
            // "broker.tls.caFile: " followed by the fifo's path and "is not a regular file".
            EXPECT_THAT(error.what(), testing::AllOf(HasSubstr("broker.tls.caFile: "), HasSubstr((folder / name).string()), HasSubstr(problem)));
        }
    }
}
}
