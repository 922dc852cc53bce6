// Sequence timeline: placing members and moving them along with the sequence's time.
#include "platform/tween/TweenSequence.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenKinds.h"
#include "platform/tween/Tweens.h"

namespace hewn {

// Builds a timeline of tweens and plays it by setting each member's local time. Members are added
// only before the sequence's first update: a tween is checked, taken over from the scheduler that
// owns it, and stored with its start time. The list stays sorted by start, which lets playback
// stop at the first member still to come. A member that loses its target before completing ends
// the whole sequence quietly.
bool TweenSequence::place(Tween& t, double at) {
    const char* why = nullptr;
    if (&t == this)
        why = "a sequence cannot contain itself";
    else if (&t.owner() != &owner())
        why = "the tween belongs to another engine";
    else if (t.parent_)
        why = "the tween is already in a sequence";
    else if (t.updated_ || t.finished_)
        why = "the tween has already started";
    else if (updated_)
        why = "the sequence has already started";
    std::unique_ptr<Tween> owned;
    if (!why) {
        // Ownership moves only after the other checks pass, so a tween they reject stays with its
        // scheduler.
        owned = owner().release(t);
        if (!owned) why = "the tween is not waiting to start";
    }
    if (why) {
        owner().engine().log().warning(std::string("tween sequence: ") + why);
        return false;
    }
    placeOwned(std::move(owned), at);
    return true;
}

void TweenSequence::placeOwned(std::unique_ptr<Tween> t, double at) {
    t->parent_ = this;
    // The delay becomes part of the start and is then cleared. Appending a 2 s tween with a 0.5 s
    // delay to a 1 s sequence gives a start of 1.5 and a duration of 3.5.
    double start = std::max(0.0, at + t->delay_);
    t->delay_ = 0;
    // Keeps the point before the delay, so a following join() lines up with that and not with the
    // delayed start.
    lastStart_ = at;
    duration_ = std::max(duration_, start + t->duration());
    // upper_bound puts a new member after those with an equal start, so they run in the order they
    // were added.
    auto pos = std::upper_bound(members_.begin(), members_.end(), start,
                                [](double s, const Member& m) { return s < m.start; });
    members_.insert(pos, Member{start, std::move(t)});
}

TweenSequence& TweenSequence::append(Tween& t) {
    place(t, duration_);
    return *this;
}

TweenSequence& TweenSequence::join(Tween& t) {
    place(t, lastStart_);
    return *this;
}

TweenSequence& TweenSequence::insert(double at, Tween& t) {
    place(t, at);
    return *this;
}

// The wait counts as the latest member, so a join() after it starts together with the wait, not
// after it.
TweenSequence& TweenSequence::appendInterval(double seconds) {
    if (!updated_)
        placeOwned(std::make_unique<IdleTween>(owner(), std::max(0.0, seconds)), duration_);
    return *this;
}

TweenSequence& TweenSequence::appendCallback(std::function<void()> fn) {
    return insertCallback(duration_, std::move(fn));
}

TweenSequence& TweenSequence::insertCallback(double at, std::function<void()> fn) {
    if (updated_) return *this;
    auto t = std::make_unique<IdleTween>(owner(), 0.0);
    t->onComplete(std::move(fn));
    // A callback does not move the point that the next join starts at.
    double keep = lastStart_;
    placeOwned(std::move(t), at);
    lastStart_ = keep;
    return *this;
}

void TweenSequence::evaluate(double t) {
    for (size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.start > t + kTimeEpsilon) break;
        // Completed members are skipped, so their callbacks run once.
        if (m.tween->completed_) continue;
        if (!m.tween->alive()) {
            finishQuietly();
            return;
        }
        double local = t - m.start, d = m.tween->duration();
        // Time past a member's end is cut to its exact duration so that it completes even when a
        // long frame jumps over it: start 1, duration 0.5 and t = 2 give 0.5, not 1.
        m.tween->seek(local >= d - kTimeEpsilon ? d : std::max(0.0, local));
        if (!isActive()) return;  // a member's callback ended the sequence
    }
}

bool TweenSequence::alive() const {
    if (!Tween::alive()) return false;
    // A completed member no longer needs its target, so losing that target does not end the
    // sequence.
    for (const Member& m : members_)
        if (!m.tween->completed_ && !m.tween->alive()) return false;
    return true;
}

bool TweenSequence::survivesLoad() const {
    bool any = !targets().empty();
    for (const TweenTarget& t : targets())
        if (!t.survivesLoad()) return false;
    for (const Member& m : members_) {
        // Waits and callbacks without targets have no say, but if nothing in the sequence has a
        // target it is not kept.
        if (m.tween->targets().empty()) continue;
        if (!m.tween->survivesLoad()) return false;
        any = true;
    }
    return any;
}

}  // namespace hewn
