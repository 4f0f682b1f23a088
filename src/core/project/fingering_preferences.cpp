/*
 * Combines partial preference records key by key: one function lays a partial record over another,
 * the other lays it over the defaults. Both name each key by hand, so a new key must be added to
 * both or it is silently lost.
 */
#include "project/fingering_preferences.h"

namespace plivora {

namespace {

template <class T>
void overlay(std::optional<T>& target, const std::optional<T>& value) {
    // An unset value leaves the target alone, so an overlay can replace a key but cannot clear it.
    if (value) target = value;
}

}  // namespace

FingeringPreferences FingeringPreferences::overlaid(const FingeringPreferences& o) const {
    FingeringPreferences r = *this;
    overlay(r.thumb, o.thumb);
    overlay(r.auxRows, o.auxRows);
    overlay(r.rowFingers, o.rowFingers);
    overlay(r.fifth, o.fifth);
    overlay(r.repeatedNotes, o.repeatedNotes);
    overlay(r.repeatedBasses, o.repeatedBasses);
    overlay(r.written, o.written);
    return r;
}

ResolvedFingering resolved(const std::optional<FingeringPreferences>& partial) {
    ResolvedFingering r;
    // No record at all resolves like an empty one, to the defaults.
    if (!partial) return r;
    const FingeringPreferences& p = *partial;
    if (p.thumb) r.thumb = *p.thumb;
    if (p.auxRows) r.auxRows = *p.auxRows;
    if (p.rowFingers) r.rowFingers = *p.rowFingers;
    if (p.fifth) r.fifth = *p.fifth;
    if (p.repeatedNotes) r.repeatedNotes = *p.repeatedNotes;
    if (p.repeatedBasses) r.repeatedBasses = *p.repeatedBasses;
    if (p.written) r.written = *p.written;
    return r;
}

}  // namespace plivora
