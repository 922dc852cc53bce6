// A small UI scene for tests: a full-screen joystick pad, an upgrade card with a label, a switch
// and a caption in the top-left corner, on a 1080 x 1920 canvas; a manager object whose Probe
// records what the controls call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace hewn::test {

// Gives UI tests a ready scene and a way to see what its controls call. UiTest writes the JSON
// scene to a temporary folder, builds an engine on it with the UI components and Probe registered,
// adds input and UI, loads the scene and steps one frame. From there a test injects pointer events
// through tap, and the controls' calls end up in the Probe on the Manager object, which keeps them
// for the test to read.
class Probe : public Component {
  public:
    int pokes = 0;
    // Kept in call order, so a test can check both how often a control fired and with which
    // values.
    std::vector<bool> flags;
    std::vector<std::string> words;
    void Poke() { ++pokes; }
    void SetFlag(bool v) { flags.push_back(v); }
    void Say(const std::string& w) { words.push_back(w); }
    // The scene names these operations as text, such as "Probe.Poke", so a name changed here must
    // change in kUiScene too.
    static void reflect(FieldTable<Probe>& t) {
        t.operation("Poke", &Probe::Poke)
            .operation("SetFlag", &Probe::SetFlag)
            .operation("Say", &Probe::Say);
    }
};

// Makes a fresh registry on each call. The name given to Probe is the "type" the scene's JSON uses
// for it.
inline std::shared_ptr<ComponentRegistry> uiRegistry() {
    auto r = std::make_shared<ComponentRegistry>();
    registerUiComponents(*r);
    r->add<Probe>("Probe");
    return r;
}

// Objects with an "id" are the targets of "ref" entries. Targets and calls pair up by position,
// which is why the switch lists mgr twice: once for SetFlag and once for Say, whose argument
// follows the colon. On a 1080 x 1920 screen the card is centred at (540, 560) and the switch at
// (840, 960).
constexpr const char* kUiScene = R"({"objects": [
  {"id": "mgr", "name": "Manager", "components": [{"type": "Probe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UiRaycaster"}], "children": [
    {"name": "Pad", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "Joystick", "background": {"ref": "ring"}, "handle": {"ref": "knob"}}], "children": [
      {"id": "ring", "name": "Ring", "components": [
        {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "sprite": "ring"}], "children": [
        {"id": "knob", "name": "Knob", "components": [
          {"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image", "sprite": "circle"}]}]}]},
    {"name": "Card", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 200], "anchoredPosition": [0, -400]},
      {"type": "Image"}, {"type": "CanvasGroup"},
      {"type": "Button", "onClickTargets": [{"ref": "mgr"}], "onClickCalls": ["Probe.Poke"]}], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "sizeDelta": [200, 50]}, {"type": "Text", "text": "LVL 1"}]}]},
    {"name": "Switch", "components": [
      {"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [300, 0]},
      {"type": "Image"},
      {"type": "Toggle", "graphic": {"ref": "tick"},
       "onValueChangedTargets": [{"ref": "mgr"}, {"ref": "mgr"}],
       "onValueChangedCalls": ["Probe.SetFlag", "Probe.Say:switched"]}], "children": [
      {"id": "tick", "name": "Tick", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Caption", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "sizeDelta": [400, 100], "anchoredPosition": [40, -40]},
      {"type": "Text", "text": "LEVEL 1", "alignment": "upperLeft"}]}
  ]}
]})";

class UiTest : public ::testing::Test {
  public:
    // Declared before the engine and so destroyed after it: the folder outlives the engine that
    // was given its path.
    TempDir dir;
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    UiSystem* ui = nullptr;

    void SetUp() override {
        dir.write("scenes/Ui.json", kUiScene);
        engine = makeEngine(uiRegistry(), dir.path);
        input = &addInput(*engine);
        ui = &addUi(*engine);
        EngineHost(*engine).loadSceneNow("scenes/Ui");
        // Tests begin after one whole frame, so they can read positions at once without stepping
        // first.
        stepEngine(*engine, kFrame);
    }
    // Throws on a wrong path, so the test fails with that path in the message instead of going on
    // with a null object.
    GameObject& find(const char* path) {
        GameObject* o = engine->scene().find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    // The object at the path must carry a T: only the path is checked, and the component is
    // dereferenced as it comes.
    template <class T>
    T& get(const char* path) {
        return *find(path).getComponent<T>();
    }
    Probe& probe() { return get<Probe>("Manager"); }
    // Keeps the order raycastAll returns, and gives bare names, not paths.
    std::vector<std::string> hitNames(Vec2 p) {
        std::vector<std::string> out;
        for (const UiHit& h : ui->raycastAll(p)) out.push_back(h.object->name());
        return out;
    }
    // Press, move and release each get a frame of their own, so the controls meet them one at a
    // time. Equal points make a plain tap, different ones a drag.
    void tap(Vec2 down, Vec2 up) {
        input->injectPointerDown(down);
        stepEngine(*engine, kFrame);
        input->injectPointerMove(up);
        stepEngine(*engine, kFrame);
        input->injectPointerUp(up);
        stepEngine(*engine, kFrame);
    }
};

}  // namespace hewn::test
