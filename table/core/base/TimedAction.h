// Timed actions: member functions of the frame that the frame tick runs at their interval
// until they report that they are finished. Everything that moves on the table is one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "plat/clock.h"

// Results of a timed action's member.
inline constexpr std::uint16_t TIMEDACTION_FINISHED = 1;
inline constexpr std::uint16_t TIMEDACTION_RUNNING = 2;

// One registered action: Target's member function called with (now, argument).
template <typename Target>
struct TimedAction {
    using Member = std::uint16_t (Target::*)(std::uint32_t now, std::uint16_t argument);

    Target* target = nullptr;
    Member member = nullptr;
    std::uint32_t lastTime = 0;
    std::uint16_t interval = 0;
    std::uint16_t argument = 0;
    std::uint16_t lastResult = 0;
    bool removed = false;  // taken out during a run; deleted when no member is running

    void RunNow() {
        std::uint32_t now = plat::NowMs();
        lastTime = now;
        lastResult = (target->*member)(now, argument);
    }
    std::uint16_t Tick(std::uint32_t now) {
        if (static_cast<std::uint32_t>(now - lastTime) < interval) return lastResult;
        lastResult = (target->*member)(now, argument);
        lastTime = now;
        return lastResult;
    }
};

// The frame's list of timed actions, in the order of registration; no member function appears
// twice among the live records.
//
// A member may add and remove actions, open a modal box, or close the frame while it runs. So
// records are never deleted while a member runs (they are marked and swept afterwards), and a
// pass never starts while a member runs: a nested pass would run members re-entrantly and
// tick records the outer pass is still working on.
template <typename Target>
class TimedActionList {
public:
    using Action = TimedAction<Target>;
    using Member = typename Action::Member;

    // Registers member and runs it once at once. A member that is already registered and not
    // finished is left as it is; one that finished but was not yet removed is registered
    // afresh, so that an action started again right after it ended is not lost.
    void Add(Target* target, Member member, std::uint16_t interval, std::uint16_t argument) {
        if (!target || !member) return;
        if (Action* old = FindLive(member)) {
            if (old->lastResult != TIMEDACTION_FINISHED) return;
            old->removed = true;
        }
        auto action = std::make_unique<Action>();
        action->target = target;
        action->member = member;
        action->interval = interval;
        action->argument = argument;
        Action* a = action.get();
        actions_.push_back(std::move(action));
        {
            Running running(*this);
            a->RunNow();
        }
        Sweep();
    }

    void Remove(Member member) {
        if (!member) return;
        if (Action* a = FindLive(member)) a->removed = true;
        Sweep();
    }

    void Clear() {
        for (auto& a : actions_)
            a->removed = true;
        Sweep();
    }

    // One pass: a record whose last result was "finished" is taken out, every other one is
    // ticked. Records appended during the pass are reached in the same pass.
    void Run(std::uint32_t now) {
        if (running_ > 0) return;
        {
            Running running(*this);
            for (std::size_t i = 0; i < actions_.size(); ++i) {
                Action* a = actions_[i].get();
                if (a->removed) continue;
                if (a->lastResult == TIMEDACTION_FINISHED) {
                    a->removed = true;
                    continue;
                }
                a->Tick(now);
            }
        }
        Sweep();
    }

    // Milliseconds from now until a pass has something to do: 0 when a record is due or waits
    // to be taken out, -1 when there is no record. A pass before then changes nothing.
    long WaitMs(std::uint32_t now) const {
        long wait = -1;
        for (const auto& a : actions_) {
            if (a->removed) continue;
            const std::uint32_t elapsed = now - a->lastTime;
            const long left = a->lastResult == TIMEDACTION_FINISHED || elapsed >= a->interval
                                  ? 0
                                  : static_cast<long>(a->interval - elapsed);
            if (wait < 0 || left < wait) wait = left;
        }
        return wait;
    }

    bool Contains(Member member) const { return FindLive(member) != nullptr; }
    // Registered, and its last call did not say it was finished.
    bool IsRunning(Member member) const {
        const Action* a = FindLive(member);
        return a && a->lastResult != TIMEDACTION_FINISHED;
    }
    // Live records, in order (tests and traces).
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& a : actions_)
            n += a->removed ? 0 : 1;
        return n;
    }
    const Action* At(std::size_t live_index) const {
        for (const auto& a : actions_) {
            if (a->removed) continue;
            if (live_index-- == 0) return a.get();
        }
        return nullptr;
    }

private:
    struct Running {
        explicit Running(TimedActionList& list) : list_(list) { ++list_.running_; }
        ~Running() { --list_.running_; }
        TimedActionList& list_;
    };

    Action* FindLive(Member member) const {
        for (const auto& a : actions_)
            if (!a->removed && a->member == member) return a.get();
        return nullptr;
    }
    void Sweep() {
        if (running_ > 0) return;
        std::erase_if(actions_, [](const std::unique_ptr<Action>& a) { return a->removed; });
    }

    std::vector<std::unique_ptr<Action>> actions_;
    int running_ = 0;
};
