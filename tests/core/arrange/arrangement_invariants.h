#pragma once

// What every arrangement must satisfy, for any project: generated ones here,
// real files elsewhere. Returns one line per violation; empty when all hold.
//
//   1. every active note (neither skipped nor ghost) has a hand;
//   2. every assignment the arranger chose names a button of that hand whose
//      sound in the mode in force at the note matches its pitch; a Stradella
//      seventh or diminished button also covers the tone its three-note sound
//      omits (the fifth of a written C-E-G-B♭, the ♭5 of a written
//      diminished chord), as chord recognition reads those chords;
//   3. every assigned note has a finger, one of the keyboard's fingers;
//   4. locked buttons survive, and so do locked fingers (unless two locks
//      sounding together claim one finger for two buttons or two fingers for
//      one button);
//   5. the recorded issues use only the arrangement codes, with their levels,
//      and name existing notes.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/ticks.h"
#include "instrument/keyboard.h"
#include "project/project.h"

namespace plivora::testing {

inline std::string describe(const Note& n) {
    return "note " + std::to_string(n.id) + " (tick " + std::to_string(n.tick) + ", pitch " + std::to_string(n.pitch) +
           ")";
}

inline std::string modeInForce(const Project& p, Hand hand, Tick tick) {
    const Keyboard& k = p.instrument->hand(hand);
    if (hand == Hand::R) return k.modes().empty() ? std::string() : k.modes().front().id;
    return leftModeAt(p, tick);
}

// The written chord tone a Stradella seventh (0 4 10) or diminished (0 3 9)
// button stands for without sounding it.
inline bool coveredByChord(const ButtonSound& sound, int pitch) {
    if (sound.match != Match::PitchClass || !sound.root) return false;
    int interval = ((pitchClass(pitch) - *sound.root) % 12 + 12) % 12;
    return (sound.role == Role::Seventh && interval == 7) || (sound.role == Role::Diminished && interval == 6);
}

// Another locked note of the same hand sounding at the same time claims the
// same finger on another button, or another finger on the same button.
inline bool lockedFingerContested(const Project& before, const Note& n) {
    for (const Note& o : before.notes) {
        if (o.id == n.id || o.hand != n.hand || !o.assignment || !o.assignment->locked) continue;
        if (!o.assignment->finger) continue;
        bool sameFinger = o.assignment->finger == n.assignment->finger;
        bool sameButton = o.assignment->button == n.assignment->button;
        if (sameFinger == sameButton) continue;
        if (o.tick < n.end() && n.tick < o.end()) return true;
    }
    return false;
}

inline void checkNote(const Project& arranged, const Note& n, std::vector<std::string>& out) {
    bool active = !n.ghost && !n.isSkipped();
    if (active && !n.hand) out.push_back(describe(n) + ": active without a hand");
    if (!n.assignment) return;
    if (!active) out.push_back(describe(n) + ": skipped or ghost note has an assignment");
    if (!n.hand) {
        out.push_back(describe(n) + ": assignment without a hand");
        return;
    }
    const Keyboard& keyboard = arranged.instrument->hand(*n.hand);
    const Assignment& a = *n.assignment;
    if (!a.locked) {
        const ButtonSound* sound = soundOf(keyboard, modeInForce(arranged, *n.hand, n.tick), a.button);
        if (!keyboard.button(a.button))
            out.push_back(describe(n) + ": unknown button " + a.button);
        else if (!sound || !(soundMatches(*sound, n.pitch) || coveredByChord(*sound, n.pitch)))
            out.push_back(describe(n) + ": button " + a.button + " does not sound it in mode " +
                          modeInForce(arranged, *n.hand, n.tick));
    }
    const auto& fingers = keyboard.fingers();
    if (!a.finger)
        out.push_back(describe(n) + ": no finger");
    else if (std::find(fingers.begin(), fingers.end(), *a.finger) == fingers.end())
        out.push_back(describe(n) + ": finger " + std::to_string(*a.finger) + " is not one of the keyboard's");
}

inline void checkLocks(const Project& before, const Project& arranged, std::vector<std::string>& out) {
    std::map<int, const Note*> after;
    for (const Note& n : arranged.notes) after[n.id] = &n;
    for (const Note& b : before.notes) {
        if (!b.assignment || !b.assignment->locked || b.ghost || b.isSkipped()) continue;
        auto it = after.find(b.id);
        if (it == after.end()) continue;
        const Note& a = *it->second;
        if (!a.assignment || a.assignment->button != b.assignment->button || !a.assignment->locked) {
            out.push_back(describe(b) + ": locked button " + b.assignment->button + " lost");
            continue;
        }
        if (b.assignment->finger && a.assignment->finger != b.assignment->finger && !lockedFingerContested(before, b))
            out.push_back(describe(b) + ": locked finger " + std::to_string(*b.assignment->finger) + " lost");
    }
}

inline void checkIssues(const Project& arranged, std::vector<std::string>& out) {
    static const std::map<std::string, IssueLevel> kCodes{
        {"reduced", IssueLevel::Warning}, {"out-of-range", IssueLevel::Error},  {"octave-shift", IssueLevel::Warning},
        {"no-chord", IssueLevel::Error},  {"no-chord-name", IssueLevel::Error}, {"too-many-notes", IssueLevel::Error}};
    std::map<int, bool> ids;
    for (const Note& n : arranged.notes) ids[n.id] = true;
    for (const Issue& issue : arranged.issues) {
        auto it = kCodes.find(issue.code);
        if (it == kCodes.end())
            out.push_back("unknown issue code " + issue.code);
        else if (it->second != issue.level)
            out.push_back("issue " + issue.code + " has the wrong level");
        if (issue.noteIds.empty()) out.push_back("issue " + issue.code + " lists no notes");
        for (int id : issue.noteIds)
            if (!ids.count(id)) out.push_back("issue " + issue.code + " names a missing note " + std::to_string(id));
    }
}

inline std::vector<std::string> arrangementViolations(const Project& before, const Project& arranged) {
    std::vector<std::string> out;
    for (const Note& n : arranged.notes) checkNote(arranged, n, out);
    checkLocks(before, arranged, out);
    checkIssues(arranged, out);
    return out;
}

}  // namespace plivora::testing
