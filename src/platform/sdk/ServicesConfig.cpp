// Strict readers of the services' configuration files.
#include "platform/sdk/ServicesConfig.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>  // the configuration files
#include <set>

#include "platform/content/JsonReader.h"
#include "platform/content/Resources.h"

namespace hewn {

namespace {
using json = nlohmann::json;

// Checks one object's members against the fields it must have, naming file and field.
class ConfigReader {
  public:
    // The document is held by reference and must outlive the reader. The prefix is put before
    // field names in messages, so a nested reader reports the full path. Checking for an object
    // here lets the other methods look up members freely.
    ConfigReader(std::string file, const json& doc, std::string prefix = "")
        : file_(std::move(file)), doc_(doc), prefix_(std::move(prefix)) {
        if (!doc_.is_object()) fail("", "expected a JSON object");
    }

    // With file a.json, prefix "adNetwork." and field "initSeconds", a missing member reads:
    // a.json: field 'adNetwork.initSeconds': missing. The field part is left out when prefix and
    // field are both empty, as for a top-level document that is not an object.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        std::string f = prefix_ + field;
        throw LoadError(file_ + ": " + (f.empty() ? "" : "field '" + f + "': ") + what);
    }

    const json& member(const std::string& field) {
        // Each typed reader goes through here, and this record is what noOthers() compares
        // against. A field fetched from the document directly would be reported as unknown.
        seen_.insert(field);
        auto it = doc_.find(field);
        if (it == doc_.end()) fail(field, "missing");
        return *it;
    }

    std::string text(const std::string& field) {
        const json& v = member(field);
        if (!v.is_string()) fail(field, "expected a string");
        return v.get<std::string>();
    }

    // Whole numbers are accepted too, and both bounds are inclusive: with 0 to 3600, 3600 passes
    // and 3600.5 fails.
    double number(const std::string& field, double lo, double hi) {
        const json& v = member(field);
        if (!v.is_number()) fail(field, "expected a number");
        double d = v.get<double>();
        // The finite test is needed besides the bounds, since NaN compares false against both of
        // them.
        if (!std::isfinite(d) || d < lo || d > hi)
            fail(field, "expected a number from " + shortNumber(lo) + " to " + shortNumber(hi));
        return d;
    }

    int32_t integer(const std::string& field) {
        const json& v = member(field);
        // The JSON library stores 3.0 as a floating-point value, so it is refused here although it
        // has no fraction.
        if (!v.is_number_integer()) fail(field, "expected a whole number");
        // Read as 64 bits first so that the range can be checked before narrowing: 3000000000 is
        // reported instead of wrapping to a negative number.
        auto i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) fail(field, "out of the 32-bit range");
        return static_cast<int32_t>(i);
    }

    // An empty list is valid. Order and duplicates are kept, and one element of another type fails
    // the whole field.
    std::vector<std::string> texts(const std::string& field) {
        const json& v = member(field);
        if (!v.is_array()) fail(field, "expected a list of strings");
        std::vector<std::string> out;
        for (auto& e : v) {
            if (!e.is_string()) fail(field, "expected a list of strings");
            out.push_back(e.get<std::string>());
        }
        return out;
    }

    // Unknown members are mistakes (a misspelt field would silently keep its default).
    void noOthers() const {
        // Has to run after all expected fields have been read, as one not yet read would count as
        // unknown.
        for (auto& [k, v] : doc_.items())
            if (!seen_.count(k)) fail(k, "unknown member");
    }

    const std::string& file() const { return file_; }

  private:
    // The %g format keeps bounds short in messages: 3600 prints as 3600 and 1e6 as 1e+06.
    static std::string shortNumber(double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    std::string file_;
    const json& doc_;
    std::string prefix_;
    std::set<std::string> seen_;
};

// A parse failure comes back as a discarded value with the reason in why; turning it into
// LoadError gives callers one exception type for bad syntax and bad fields.
json parseJson(const std::string& file, const std::string& text) {
    std::string why;
    json doc = readJson(text, why);
    if (doc.is_discarded()) throw LoadError(file + ": " + why);
    return doc;
}

// The stand-in's own ids, "hewn-local/<kind>/<number>": no real network's ids or devices.
bool localId(const std::string& s, const std::string& kind) {
    const std::string prefix = "hewn-local/" + kind + "/";
    // Requires one to nine characters after the prefix: hewn-local/banner/12 passes, while
    // hewn-local/banner/ and a ten-digit number do not.
    if (!s.starts_with(prefix) || s.size() == prefix.size() || s.size() > prefix.size() + 9)
        return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(prefix.size()), s.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string fileOf(Resources& /*resources*/, std::string_view name) {
    return Resources::fileOf(name);
}
}  // namespace

AdsConfig parseAdsConfig(const std::string& file, const std::string& text) {
    json doc = parseJson(file, text);
    ConfigReader r(file, doc);
    AdsConfig c;
    // Ties each field to the kind its id must carry, so a rewarded id pasted into bannerId_ios is
    // refused even though it is well formed.
    auto unit = [&](const char* field, const char* kind) {
        std::string id = r.text(field);
        if (!localId(id, kind))
            r.fail(field, std::string("expected an ad unit id hewn-local/") + kind + "/<number>");
        return id;
    };
    c.bannerId_ios = unit("bannerId_ios", "banner");
    c.interstitialId_ios = unit("interstitialId_ios", "interstitial");
    c.rewardedId_ios = unit("rewardedId_ios", "rewarded");
    c.bannerId_android = unit("bannerId_android", "banner");
    c.interstitialId_android = unit("interstitialId_android", "interstitial");
    c.rewardedId_android = unit("rewardedId_android", "rewarded");
    c.rewardedIndex = r.integer("rewardedIndex");
    // The start value may be negative, whereas maxTimer below may not.
    c.timer = static_cast<float>(r.number("timer", -1e6, 1e6));
    c.maxTimer = static_cast<float>(r.number("maxTimer", 0, 1e6));
    c.testDeviceId = r.text("testDeviceId");
    if (!localId(c.testDeviceId, "device"))
        r.fail("testDeviceId", "expected a device id hewn-local/device/<number>");
    r.noOthers();
    return c;
}

ServicesConfig parseServicesConfig(const std::string& file, const std::string& text) {
    json doc = parseJson(file, text);
    ConfigReader r(file, doc);
    ServicesConfig c;
    {
        // The outer reader marks adNetwork itself as seen, while this one keeps its own record for
        // the members inside, so each level needs its own noOthers() call.
        ConfigReader ads(file, r.member("adNetwork"), "adNetwork.");
        c.adNetwork.initSeconds = ads.number("initSeconds", 0, 3600);
        c.adNetwork.loadSeconds = ads.number("loadSeconds", 0, 3600);
        c.adNetwork.showSeconds = ads.number("showSeconds", 0, 3600);
        c.adNetwork.failingUnits = ads.texts("failingUnits");
        ads.noOthers();
    }
    std::string consent = r.text("consent");
    // Accepts a status name in any letter case or a string holding its number, such as "2". A bare
    // JSON number has already been refused by text().
    auto status = parseTrackingStatus(consent);
    if (!status) r.fail("consent", "expected NOT_DETERMINED, RESTRICTED, DENIED or AUTHORIZED");
    c.consent = *status;
    r.noOthers();
    return c;
}

AdsConfig loadAdsConfig(Resources& resources, std::string_view name) {
    return parseAdsConfig(fileOf(resources, name), resources.loadText(name));
}

ServicesConfig loadServicesConfig(Resources& resources, std::string_view name) {
    return parseServicesConfig(fileOf(resources, name), resources.loadText(name));
}

// The name is the resource name without its extension; .json is added for messages only. Parsing
// stops at the first problem, so the list holds at most one entry, and a name that matches neither
// file gives an empty list.
std::vector<std::string> checkServicesDataFile(const std::string& name, const std::string& text) {
    try {
        if (name == kAdsConfigName) parseAdsConfig(name + ".json", text);
        if (name == kServicesConfigName) parseServicesConfig(name + ".json", text);
    } catch (const LoadError& e) {
        return {e.what()};
    }
    return {};
}

}  // namespace hewn
