// The base of every character: claims and cuts trees, stacks, delivers and drops logs, knocks down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {

class Attackorb;
class Collider;
class GameObject;
class Newhouse;
class ParticleEffect;
class Transform;
struct Collision;
namespace characters {
class Log;
}

class Movementparent : public Component {
  public:
    // The tree claimed last; strikes land on it. Never cleared.
    Ref<Attackorb> _orb;
    // The log anchor on the back: carried logs become its children.
    Ref<Transform> loginitpoint;
    // Spacing within a row of the stack (anchor's local X) and between rows (local Z).
    float yvalue = 0;
    float zvalue = 0;
    Ref<Transform> log;
    // What one strike releases.
    TemplateRef cutlog;
    // Logs counted as carried; also the slot the next picked-up log takes.
    int32_t logindex = 0;
    // The carried logs, the last one picked up at the back (the top).
    std::vector<Ref<Transform>> _alllogs;
    // Material names ("materials/Red"); nothing applies them to a renderer.
    std::string _col;
    // Inactive: down, before the start tap, or after the match. Contacts are ignored.
    bool isfall = false;
    Color textcolor;

  private:
    [[maybe_unused]] float t = 0;  // kept with its name; nothing reads it

  public:
    bool ishaptic = false;
    std::string outlinemat;
    // Delivery timer; the level value delays the first delivery only.
    float _timetobuild = 0;
    // The house this character builds and delivers to.
    Ref<Newhouse> _newhouse;
    // Stars over a knock-down.
    Ref<ParticleEffect> hitfx;

  private:
    // Game clock at the last delivery that opened the haptic window; a double, so that the
    // window stays exact late in a long session.
    double _time = 0;

  public:
    // The six operations the player and the rivals plug into.
    virtual void Stopmoving(Attackorb& _orb);
    virtual void gamestop();
    virtual void Sweephammer();
    virtual void stophaptic();
    virtual void Makefloor(Newhouse& _house);
    virtual void ishit();

    void spawnlogpoint(characters::Log& _log);
    // One strike on the claimed tree, from the cutting animation.
    void Killtree();
    // Drops everything and stays inactive (the victory).
    void canhit();
    Routine reassignfall();

    void start() override;
    void onTriggerStay(Collider& other) override;

    // Down after a knock or a victory, with every log dropped (not merely stopped by the game).
    bool knockedDown() const { return isfall && dropped_; }
    void onCollisionEnter(const Collision& collision) override;

    static void reflect(FieldTable<Movementparent>& t);

  protected:
    // The shared fields, for the subclasses' tables (defined for the three character types).
    template <class T>
    static void reflectShared(FieldTable<T>& t);

  private:
    void touchTree(Collider& other);
    void touchLog(Collider& other);
    void touchHouse(Collider& other);
    // Down: drops every log. False when the character was already inactive.
    bool fall();
    void dropAllLogs();
    // Ends the pickup flight of a log, if it is still flying to the back, without landing it.
    void endPickup(const characters::Log* item);
    void deliveryArrived(Newhouse* house, int32_t first, GameObject* logObject);
    // A heavy pulse, which also holds off the player's next step pulse.
    void heavyPulse();

    // Set by a match end or a victory: the end of a fall no longer makes the character active.
    bool downForGood = false;
    // Set by a fall (which drops every log), cleared when the character gets up.
    bool dropped_ = false;

    // A log still flying to its slot: the flight, and the slot marker it flies to.
    struct Pickup {
        Ref<characters::Log> log;
        Ref<GameObject> marker;
        RoutineId flight;
    };
    std::vector<Pickup> pickups_;

  protected:
    // Inactive for good (match end, victory).
    void stayDown();
};

}  // namespace hewn
