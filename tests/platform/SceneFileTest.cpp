// Scene and template files: fields by name, and one clear message for each kind of bad file.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "support/TestEngine.h"

using namespace hewn;

namespace {

// Loads scene files through a small registry and checks what arrives in the components, or which
// message stops the load. Probe has one field of each kind the files can fill, and its reflect
// table ties file names to members; the registry ties type names to classes. From there the tests
// cover a good file, a table of bad ones that must throw LoadError, plain records read without a
// scene, and overrides set before a load.
class Probe : public Component {
  public:
    int32_t count = 0;
    float speed = 0;
    std::vector<float> times;
    std::string level;
    Vec3 offset;
    Color tint;
    Ref<GameObject> target;
    std::vector<Ref<Probe>> peers;
    // A name that isn't listed here is refused in a scene file, as the 'cnt' case shows. level is
    // bound with resource rather than field, so its text is also checked as an asset name:
    // "levels/L1" is kept as written, while "../../etc/passwd" stops the load.
    static void reflect(FieldTable<Probe>& t) {
        t.field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("times", &Probe::times)
            .resource("level", &Probe::level)
            .field("offset", &Probe::offset)
            .field("tint", &Probe::tint)
            .field("target", &Probe::target)
            .field("peers", &Probe::peers);
    }
};
// Gives the bad-file cases an object that exists but has no Probe, so a reference to it fails on
// type and not on a missing id. Files know it as "Other", the name it is registered under.
class OtherPart : public Component {};

// Makes a new registry for each engine. The texts given to add are the ones a file's "type" must
// match.
std::shared_ptr<ComponentRegistry> sceneFileRegistry() {
    auto r = std::make_shared<ComponentRegistry>();
    r->add<Probe>("Probe");
    r->add<OtherPart>("Other");
    return r;
}

TEST(SceneFile, FieldsOfEveryKindLoadByName) {
    test::TempDir dir;
    // P refers to q, which comes later in the file, and to itself, so references can only be
    // settled once the objects of the whole file are known.
    dir.write("scenes/S.json", R"({"objects": [
      {"id": "p", "name": "P", "layer": 11, "position": [1, 2, 3], "components": [
        {"type": "Probe", "count": 5, "speed": 2.5, "times": [60, 90.5], "level": "levels/L1",
         "offset": [0, 1, 0], "tint": [1, 0, 0], "target": {"ref": "q"},
         "peers": [{"ref": "q"}, null, {"ref": "p"}]}]},
      {"id": "q", "name": "Q", "active": false, "components": [{"type": "Probe", "enabled": false}]}
    ]})");
    auto e = test::makeEngine(sceneFileRegistry(), dir.path);
    EngineHost(*e).loadSceneNow("scenes/S");
    GameObject* p = e->scene().find("P");
    ASSERT_NE(p, nullptr);
    auto* probe = p->getComponent<Probe>();
    EXPECT_EQ(probe->count, 5);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->times, (std::vector<float>{60, 90.5f}));
    EXPECT_EQ(probe->level, "levels/L1");
    // The file gives three numbers, and the alpha left out becomes 1.
    EXPECT_EQ(probe->tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(p->layer(), 11);
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->name(), "Q");
    // A reference reaches an inactive object just as it does an active one.
    EXPECT_FALSE(probe->target->activeSelf());
    // The null entry keeps its place as an empty reference, so the list still has three items and
    // the later ones don't shift.
    ASSERT_EQ(probe->peers.size(), 3u);
    EXPECT_TRUE(probe->peers[0]);
    EXPECT_FALSE(probe->peers[1]);
    // The file names an object's id, but the field holds a Probe, so the reference ends at that
    // object's component. Here it is the probe that owns the list.
    EXPECT_EQ(probe->peers[2].get(), probe);
    EXPECT_FALSE(probe->peers[0]->enabled());
}

TEST(SceneFile, BadFilesStopWithOneMessageNamingFileObjectAndField) {
    struct Case {
        const char* what;
        const char* text;
        const char* expect;
    };
    // Each text is a scene with a single fault, and expect is the part of the message that must
    // appear. The number 4294967296 is 2 to the power 32, too big for the int32_t count; cut down
    // to 32 bits it would pass as 0, so it has to be refused.
    const Case cases[] = {
        {"unknown type", R"({"objects":[{"name":"P","components":[{"type":"Nope"}]}]})",
         "scenes/S.json: object 'P': unknown component type 'Nope'"},
        {"unknown field",
         R"({"objects":[{"name":"P","id":"p","components":[{"type":"Probe","cnt":1}]}]})",
         "scenes/S.json: object 'P' (id p): component Probe: unknown field 'cnt'"},
        {"wrong type", R"({"objects":[{"name":"P","components":[{"type":"Probe","count":"5"}]}]})",
         "component Probe: field 'count': expected a whole number"},
        {"out of range",
         R"({"objects":[{"name":"P","components":[{"type":"Probe","count":4294967296}]}]})",
         "field 'count': expected a whole number"},
        {"wrong list",
         R"({"objects":[{"name":"P","components":[{"type":"Probe","times":[1,"x"]}]}]})",
         "field 'times': expected a list of a number"},
        {"dangling ref",
         R"({"objects":[{"name":"P","components":[{"type":"Probe","target":{"ref":"zz"}}]}]})",
         "field 'target': reference to unknown id 'zz'"},
        {"ref of wrong type",
         R"({"objects":[{"name":"P","components":[{"type":"Probe","peers":[{"ref":"o"}]}]},{"id":"o","name":"O","components":[{"type":"Other"}]}]})",
         "field 'peers': object with id 'o' has no component of the field's type"},
        {"outside assets",
         R"({"objects":[{"name":"P","components":[{"type":"Probe","level":"../../etc/passwd"}]}]})",
         "field 'level': resource name '../../etc/passwd' leaves assets/"},
        {"absolute",
         R"({"objects":[{"name":"P","components":[{"type":"Probe","level":"/etc/passwd"}]}]})",
         "field 'level': resource name '/etc/passwd' must be a relative name"},
        {"missing template", R"({"objects":[{"template":"templates/None"}]})",
         "template 'templates/None' cannot be placed"},
        {"self template", R"({"objects":[{"template":"scenes/Loop"}]})", "contains itself"},
        {"not json", R"({"objects":[)", "scenes/S.json: not valid JSON"},
        {"duplicate id", R"({"objects":[{"id":"a"},{"id":"a"}]})", "id 'a' is used twice"},
        {"bad member", R"({"objects":[{"name":"P","postion":[0,0,0]}]})",
         "object 'P': unknown member 'postion'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and engine for each case, so nothing from one bad file can reach the next.
        test::TempDir dir;
        dir.write("scenes/S.json", c.text);
        // A template whose child places the same template again, which would never end if it were
        // followed. Only the "self template" case names it; for the others it just lies in the
        // folder.
        dir.write("scenes/Loop.json", R"({"object":{"children":[{"template":"scenes/Loop"}]}})");
        auto e = test::makeEngine(sceneFileRegistry(), dir.path);
        try {
            EngineHost(*e).loadSceneNow("scenes/S");
            // Reached only when the load didn't throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& err) {
            EXPECT_NE(std::string(err.what()).find(c.expect), std::string::npos) << err.what();
        }
        // Nothing of a bad file is placed.
        EXPECT_TRUE(e->scene().objects().empty());
    }
}

TEST(SceneFile, RecordsReadByFieldName) {
    struct Names {
        std::vector<std::string> names;
        // A plain struct is read through the same kind of table as a component, with no registry
        // or engine involved.
        static void reflect(FieldTable<Names>& t) { t.field("names", &Names::names); }
    };
    Names n;
    std::string err;
    // The unlisted "extra" is passed over here, whereas an unlisted field of a component in a
    // scene stops the load.
    ASSERT_TRUE(readRecord(R"({"names": ["Ann Lee", "Bo"], "extra": 1})", n, err)) << err;
    EXPECT_EQ(n.names, (std::vector<std::string>{"Ann Lee", "Bo"}));
    // The 1 is not text, so the read returns false and the message names the field.
    EXPECT_FALSE(readRecord(R"({"names": [1]})", n, err));
    EXPECT_NE(err.find("field 'names'"), std::string::npos);
}

}  // namespace

TEST(SceneFile, OverridesWinOverTheFilesAndAreChecked) {
    test::TempDir dir;
    dir.write("scenes/S.json",
              R"({"objects": [{"name": "P", "components": [{"type": "Probe", "count": 5}]}]})");
    auto e = test::makeEngine(sceneFileRegistry(), dir.path);
    // The value is JSON text, so the inner quotes make "x" a string where count needs a whole
    // number. The override is checked when it is set, before a scene is loaded, and the answer is
    // the message itself.
    EXPECT_EQ(e->resources().setOverride("Probe", "count", "\"x\""),
              "field 'count' of Probe: expected a whole number");
    EXPECT_EQ(e->resources().setOverride("Nope", "count", "1"), "unknown component type 'Nope'");
    EXPECT_EQ(e->resources().setOverride("Probe", "cnt", "1"),
              "component Probe has no field 'cnt'");
    // An accepted override answers with an empty message. The refused ones before it don't get in
    // its way.
    EXPECT_EQ(e->resources().setOverride("Probe", "count", "9"), "");
    EngineHost(*e).loadSceneNow("scenes/S");
    // The file says 5 and the override says 9; the override has to be set before the load to win.
    EXPECT_EQ(e->scene().find("P")->getComponent<Probe>()->count, 9);
}
