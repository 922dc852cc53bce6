// The shared character behaviour: contacts with trees, logs, houses and other characters.
#include "characters/Movementparent.h"

#include <algorithm>

#include "characters/AiPlayer.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/debug/Trace.h"
#include "platform/input/Haptics.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "presentation/CameraMovement.h"
#include "presentation/Setting.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"

namespace hewn {

namespace {
// Turns physics contacts into a character's work: a tree in front is claimed and struck, a free
// log joins the stack on the back, and contact with the character's own house sends logs out
// again. Subclasses plug in through the virtual calls, and each strike comes back through
// Killtree. logindex decides the next slot and who wins a collision, while _alllogs holds the logs
// themselves; a full house can leave the two unequal. Flights run as routines over several frames,
// so their callbacks check Refs before touching a log, marker, anchor or house.
constexpr int kLogsPerRow = 10;
// Deliveries can land once per physics tick; pulses for them come at most this often.
constexpr double kDeliveryPulseWindow = 0.15;
constexpr float kLogReleaseHeight = 2.0f;
constexpr double kFallPhase = 1.0;  // the fall lasts two of these
// A delivery's note rises with the stack it comes from, up to an octave.
float stackPitch(int32_t stack) {
    // An empty stack gives 1.0, 10 logs give 1.25, and 40 or more give 2.0, the octave.
    return 1.0f + 0.025f * static_cast<float>(std::min(stack, 40));
}
}  // namespace

// Empty defaults let a character override just the reactions it needs; touchTree and heavyPulse
// call them without checking the type.
void Movementparent::Stopmoving(Attackorb&) {}
void Movementparent::gamestop() {}
void Movementparent::Sweephammer() {}
void Movementparent::stophaptic() {}

void Movementparent::start() {
    engine().log().info(Setting::outline ? "True" : "False");
    if (Setting::outline) _col = outlinemat;
}

void Movementparent::onTriggerStay(Collider& other) {
    if (isfall) return;
    touchTree(other);
    touchLog(other);
    touchHouse(other);
}

void Movementparent::touchTree(Collider& other) {
    GameObject& obj = other.gameObject();
    Attackorb* orb = obj.getComponent<Attackorb>();
    if (!orb || !orb->canhit) return;
    // A tree with no attacker is open to anyone. The attacker itself passes again on later ticks,
    // and that repeated Sweephammer call is what keeps the player's swing going.
    if (orb->attacker && orb->attacker.get() != &gameObject()) return;
    Vec3 d = (obj.transform().position() - transform().position()).normalized();
    // Strictly in front: a tree beside or behind the character is not claimed.
    if (dot(transform().forward(), d) <= 0) return;
    _orb = orb->ref<Attackorb>();
    orb->attacker = gameObject().ref();
    Sweephammer();
    Stopmoving(*orb);
}

void Movementparent::touchLog(Collider& other) {
    auto* item = other.gameObject().getComponent<characters::Log>();
    if (!item || item->collect) return;
    // Set before the flight starts, so a second character touching the log in the same tick cannot
    // take it too.
    item->collect = true;
    if (ishaptic) playSound(engine(), "pickup");
    spawnlogpoint(*item);
}

void Movementparent::touchHouse(Collider& other) {
    Newhouse* house = other.gameObject().getComponent<Newhouse>();
    if (!house || house != _newhouse.get()) return;
    // Runs down only during contact ticks. After the first delivery it restarts at 0.01, so with a
    // fixed step of 0.02 s it falls to -0.01 and every further contact tick tries a delivery.
    _timetobuild -= static_cast<float>(engine().time().fixedDeltaTime);
    if (_timetobuild <= 0) {
        Makefloor(*house);
        _timetobuild = 0.01f;
    }
}

void Movementparent::spawnlogpoint(characters::Log& _log) {
    Transform* anchor = loginitpoint.get();
    GameObject& marker = scene().createObject("logslot", anchor);
    int32_t n = logindex;
    Vec3 slot{yvalue * static_cast<float>(n % kLogsPerRow), 0,
              zvalue * static_cast<float>(n / kLogsPerRow)};
    marker.transform().setLocalPosition(slot);
    marker.transform().setLocalRotation(Quat::identity());

    Ref<characters::Log> item = _log.ref<characters::Log>();
    Ref<GameObject> markerRef = marker.ref();
    Ref<Transform> anchorRef = loginitpoint;
    RoutineId flight =
        startRoutine(_log.MOve(marker.transformRef(), [this, item, markerRef, anchorRef, slot] {
            if (item && anchorRef) {
                Transform& t = item->transform();
                t.setParent(anchorRef.get());
                t.setLocalPosition(slot);
                t.setLocalRotation(Quat::identity());
            }
            if (markerRef) scene().destroy(*markerRef);
            std::erase_if(pickups_, [&](const Pickup& p) { return p.log.get() == item.get(); });
        }));
    pickups_.push_back({item, markerRef, flight});
    // Counted as carried at once, while it is still flying to its slot.
    _alllogs.push_back(_log.gameObject().transformRef());
    ++logindex;
}

void Movementparent::endPickup(const characters::Log* item) {
    for (auto it = pickups_.begin(); it != pickups_.end();) {
        // No log given: every flight; a log gone meanwhile: its entry.
        if (item && it->log && it->log.get() != item) {
            ++it;
            continue;
        }
        // The flight would otherwise go on and land the log on the back.
        stopRoutine(it->flight);
        if (it->marker) scene().destroy(*it->marker);
        it = pickups_.erase(it);
    }
}

void Movementparent::Makefloor(Newhouse& _house) {
    if (logindex <= 0) return;
    --logindex;
    int32_t first = -1;
    Ref<Transform> tile = _house.getpart([&first](int32_t i) { first = i; });
    // A full house: the count drops, the top log stays where it is.
    if (!tile || _alllogs.empty()) return;
    Ref<Transform> top = _alllogs.back();
    characters::Log* item = top ? top->gameObject().getComponent<characters::Log>() : nullptr;
    if (!item) {
        _alllogs.pop_back();
        return;
    }
    // A log delivered while still flying to its slot goes from where it is.
    endPickup(item);
    if (ishaptic) playSound(engine(), "deliver", 1, stackPitch(logindex + 1));
    Ref<Newhouse> house = _house.ref<Newhouse>();
    Ref<GameObject> logObject = item->gameObject().ref();
    startRoutine(item->SimpleMOve(tile, [this, house, first, logObject] {
        deliveryArrived(house.get(), first, logObject.get());
    }));
    _alllogs.pop_back();
}

void Movementparent::deliveryArrived(Newhouse* house, int32_t first, GameObject* logObject) {
    if (house) house->Changefloor(first, &gameObject(), textcolor);
    if (logObject) scene().destroy(*logObject);
    double now = engine().time().time;
    // Only a delivery that pulses moves _time, so a steady stream still pulses. With arrivals at
    // 1.00, 1.10 and 1.20 s, the first and third pulse.
    if (now - _time > kDeliveryPulseWindow + kTimeEpsilon) {
        if (ishaptic) heavyPulse();
        if (ishaptic) playSound(engine(), "reveal");
        _time = now;
    }
}

void Movementparent::Killtree() {
    Attackorb* orb = _orb.get();
    // _orb outlives the tree's usable state, so canhit has to be tested on every strike.
    if (!orb || !orb->canhit) return;
    if (ishaptic) heavyPulse();
    if (ishaptic) playSound(engine(), "chop");
    orb->deletetree();
    // canhit is read again after deletetree: if this strike turned it off, the felling sound joins
    // the chop.
    if (ishaptic && !orb->canhit) playSound(engine(), "fell");
    if (cutlog) {
        Vec3 at = orb->transform().position() + Vec3::up() * kLogReleaseHeight;
        engine().instantiate(*cutlog, Pose{at, Quat::identity()});
    }
}

void Movementparent::onCollisionEnter(const Collision& collision) {
    GameObject* obj = collision.gameObject();
    Movementparent* other = obj ? obj->getComponent<Movementparent>() : nullptr;
    if (!other) return;
    if (ishaptic) heavyPulse();
    engine().log().info("hits1");
    // The sound is decided before ishit, which zeroes the other's logindex and sets its isfall.
    // Equal stacks knock nobody down.
    if (other->logindex < logindex && (ishaptic || other->ishaptic) && !other->isfall)
        playSound(engine(), "knockdown");
    if (other->logindex < logindex && !other->isfall) {
        other->ishit();
        // The player's knocks, given or taken, are felt on screen too.
        if (ishaptic || other->ishaptic) shakeCamera(engine());
    }
}

void Movementparent::ishit() {
    // A character already inactive gets no second effect and no second recovery routine.
    if (!fall()) return;
    if (hitfx) hitfx->play();
    engine().trace().event("knock", {{"who", gameObject().name()}});
    startRoutine(reassignfall());
}

void Movementparent::canhit() {
    // The result is ignored on purpose: a character already down must also be marked, or its
    // running reassignfall would make it active again.
    fall();
    downForGood = true;
}

bool Movementparent::fall() {
    if (isfall) return false;
    isfall = true;
    dropped_ = true;
    logindex = 0;
    dropAllLogs();
    return true;
}

void Movementparent::dropAllLogs() {
    // Logs still flying to the back drop from where they are.
    endPickup(nullptr);
    while (!_alllogs.empty()) {
        Ref<Transform> top = _alllogs.back();
        if (top) {
            if (auto* item = top->gameObject().getComponent<characters::Log>()) item->Reassignlog();
        }
        _alllogs.pop_back();
    }
    // Whatever else sits on the back goes too: nothing rides a character that is down.
    if (Transform* anchor = loginitpoint.get())
        for (auto* item : anchor->gameObject().getComponentsInChildren<characters::Log>(true))
            item->Reassignlog();
}

Routine Movementparent::reassignfall() {
    co_await wait(kFallPhase);
    dropAllLogs();
    logindex = 0;
    co_await wait(kFallPhase);
    // A match end or a victory during the fall keeps the character down.
    if (!downForGood) {
        isfall = false;
        dropped_ = false;
    }
}

void Movementparent::stayDown() {
    // Unlike canhit, this leaves the carried logs on the back.
    isfall = true;
    downForGood = true;
}

void Movementparent::heavyPulse() {
    if (auto* haptics = engine().system<Haptics>()) haptics->heavy();
    stophaptic();
}

template <class T>
void Movementparent::reflectShared(FieldTable<T>& t) {
    t.field("_orb", &Movementparent::_orb)
        .field("loginitpoint", &Movementparent::loginitpoint)
        .field("yvalue", &Movementparent::yvalue)
        .field("zvalue", &Movementparent::zvalue)
        .field("log", &Movementparent::log)
        .field("cutlog", &Movementparent::cutlog)
        .field("logindex", &Movementparent::logindex)
        .resource("_col", &Movementparent::_col)
        .field("isfall", &Movementparent::isfall)
        .field("textcolor", &Movementparent::textcolor)
        .field("ishaptic", &Movementparent::ishaptic)
        .resource("outlinemat", &Movementparent::outlinemat)
        .field("_timetobuild", &Movementparent::_timetobuild)
        .field("_newhouse", &Movementparent::_newhouse)
        .field("hitfx", &Movementparent::hitfx);
}

void Movementparent::reflect(FieldTable<Movementparent>& t) {
    reflectShared(t);
}

// The template body lives in this source file, so each subclass that calls it from another one
// needs its instantiation here, or linking fails.
template void Movementparent::reflectShared(FieldTable<PlayerMovement>&);
template void Movementparent::reflectShared(FieldTable<AiPlayer>&);

}  // namespace hewn
