/*
 * Reads the services configuration into ServicesConfiguration one field at a time: fromFile reads
 * the text, fromText parses it, fromJson checks the top level and brokerFromJson the broker
 * object. Every failure leaves through reject as a ServicesConfigurationError whose message names
 * the field by its dotted path. Only fromFile looks at the CA file on disk, after the whole text
 * has passed.
 */
#include "platform/services/ServicesConfiguration.h"

#include "platform/services/SmallFile.h"

#include <cerrno>
#include <system_error>

namespace {
// Marked noreturn, so fromText and fromFile need no return after their catch blocks.
[[noreturn]] void reject(const std::string& problem)
{
    throw ServicesConfigurationError(problem);
}

// path is the prefix of the dotted name: with "broker." and "host" a missing member reads
// "broker.host is missing", and with "" the top-level one reads "broker is missing".
const nlohmann::json& requiredMember(const nlohmann::json& object, const char* key, const std::string& path)
{
    const auto member = object.find(key);
    if (member == object.end()) {
        reject(path + key + " is missing");
    }
    return *member;
}

std::string stringValue(const nlohmann::json& value, const std::string& name)
{
    if (!value.is_string()) {
        reject(name + " must be a string");
    }
    auto text = value.get<std::string>();
    // libmosquitto and the C library would silently cut the text at the first NUL.
    if (text.find('\0') != std::string::npos) {
        reject(name + " must not contain the character NUL");
    }
    return text;
}

// An absent key gives none; a key present with a non-string value is refused rather than ignored.
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key, const std::string& path)
{
    const auto member = object.find(key);
    if (member == object.end()) {
        return std::nullopt;
    }
    return stringValue(*member, path + key);
}

int integerInRange(const nlohmann::json& value, const std::string& name, int lowest, int highest)
{
    // The range test runs on the 64-bit value after the integer check, so a port of 70000 is
    // refused here before get<int> converts it.
    if (!value.is_number_integer() || value.get<std::int64_t>() < lowest || value.get<std::int64_t>() > highest) {
        reject(name + " must be an integer from " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return value.get<int>();
}

// No tls member means no TLS; a tls member must be an object holding a non-empty caFile string.
std::optional<std::filesystem::path> tlsCaFile(const nlohmann::json& broker)
{
    const auto tls = broker.find("tls");
    if (tls == broker.end()) {
        return std::nullopt;
    }
    if (!tls->is_object()) {
        reject("broker.tls must be an object");
    }
    auto caFile = stringValue(requiredMember(*tls, "caFile", "broker.tls."), "broker.tls.caFile");
    if (caFile.empty()) {
        reject("broker.tls.caFile must not be empty");
    }
    return caFile;
}

void requireUsableCaFile(const std::filesystem::path& caFile)
{
    try {
        requireSmallRegularFile(caFile, ServicesConfiguration::maximumCaFileBytes);
    } catch (const SmallFileError& error) {
        // The SmallFileError message already names the file, so only the field is put in front.
        reject(std::string("broker.tls.caFile: ") + error.what());
    }
}

BrokerConfiguration brokerFromJson(const nlohmann::json& broker)
{
    if (!broker.is_object()) {
        reject("broker must be an object");
    }
    BrokerConfiguration configuration;
    configuration.host = stringValue(requiredMember(broker, "host", "broker."), "broker.host");
    if (configuration.host.empty()) {
        reject("broker.host must not be empty");
    }
    // The cast keeps the value, since integerInRange has already bounded it to 1..65535.
    configuration.port = static_cast<std::uint16_t>(integerInRange(requiredMember(broker, "port", "broker."), "broker.port", 1, 65535));
    configuration.topicPrefix = stringValue(requiredMember(broker, "topicPrefix", "broker."), "broker.topicPrefix");
    if (configuration.topicPrefix.find_first_of("+#") != std::string::npos) {
        reject("broker.topicPrefix must not contain the MQTT wildcards + or #");
    }
    configuration.username = optionalString(broker, "username", "broker.");
    configuration.password = optionalString(broker, "password", "broker.");
    if (configuration.password && !configuration.username) {
        reject("broker.password needs broker.username");
    }
    configuration.tlsCaFile = tlsCaFile(broker);
    return configuration;
}
}

ServicesConfiguration ServicesConfiguration::fromJson(const nlohmann::json& json)
{
    if (!json.is_object()) {
        reject("the configuration must be a JSON object");
    }
    ServicesConfiguration configuration;
    configuration.broker = brokerFromJson(requiredMember(json, "broker", ""));
    // Without keepAliveSeconds the default of 60 from the declaration stays.
    if (const auto keepAlive = json.find("keepAliveSeconds"); keepAlive != json.end()) {
        // libmosquitto refuses keep-alive intervals below 5 seconds.
        configuration.keepAliveSeconds = integerInRange(*keepAlive, "keepAliveSeconds", 5, 65535);
    }
    return configuration;
}

ServicesConfiguration ServicesConfiguration::fromText(std::string_view text)
{
    // The library's own messages quote the text it last read, which may be the password.
    try {
        return fromJson(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error& error) {
        // Only the byte offset is taken from the library's error, never its message.
        reject("not valid JSON (error at byte " + std::to_string(error.byte) + ")");
    } catch (const nlohmann::json::out_of_range&) {
        reject("not valid JSON (a number is out of range)");
    } catch (const nlohmann::json::exception&) {
        reject("not valid JSON");
    }
}

ServicesConfiguration ServicesConfiguration::fromFile(const std::filesystem::path& path)
{
    std::optional<std::string> contents;
    try {
        contents = readSmallRegularFile(path, maximumFileBytes);
    } catch (const SmallFileError& error) {
        reject(error.what());
    }
    // None from readSmallRegularFile means nothing is at the path, so the message is built from
    // the ENOENT text.
    if (!contents) {
        reject("cannot read " + path.string() + ": " + std::generic_category().message(ENOENT));
    }
    // The CA check sits in the same try as fromText, so its errors too get the configuration path
    // in front; errors from reading the file itself lie outside and already name the path.
    try {
        auto configuration = fromText(*contents);
        if (configuration.broker.tlsCaFile) {
            requireUsableCaFile(*configuration.broker.tlsCaFile);
        }
        return configuration;
    } catch (const ServicesConfigurationError& error) {
        reject(path.string() + ": " + error.what());
    }
}
