/*
 * Names the members of the player file's records, with one `fields` overload for each record type,
 * picked by the RecordOf constraint on its second parameter. A visitor receives key and member in
 * turn, so the order of the calls and the spelling of the keys matter to the format. Besides the
 * plain call there are `nullable`, `optional` and `constant`, and they are not interchangeable.
 */
#pragma once

#include "instrument/instrument_fields.h"
#include "io/json_fields.h"
#include "player/player_document.h"
#include "player/variants.h"
#include "project/project_fields.h"

namespace plivora {

// The fields of the player file's records, in file order
// (io/json_fields.h). Lists a score may lack are left out when empty.

template <class V, RecordOf<CreatedWith> R>
void fields(V& v, R& c) {
    v("app", c.app);
    v("version", c.version);
}

// The signature is for the player's store to fill in.
template <class V, RecordOf<PlayerManifest> R>
void fields(V& v, R& m) {
    v("format", m.format);
    v("formatVersion", m.formatVersion);
    v("createdWith", m.createdWith);
    v("meta", m.meta);
    v("lengthTicks", m.lengthTicks);
    v.constant("signature", nullptr);
}

template <class V, RecordOf<PlayerEvent> R>
void fields(V& v, R& e) {
    v("id", e.id);
    v("hand", e.hand);
    v("tick", e.tick);
    v("dur", e.dur);
    v("button", e.button);
    v("pitches", e.pitches);
    // Both finger and alter are std::optional, yet they take different calls, so keep the two
    // apart.
    v.nullable("finger", e.finger);
    v.optional("alter", e.alter);
    v.optional("articulations", e.articulations);
    v.optional("written", e.written);
}

template <class V, RecordOf<PlayerHint> R>
void fields(V& v, R& h) {
    v("hand", h.hand);
    v("tick", h.tick);
    v("pitch", h.pitch);
    v.optional("alter", h.alter);
}

template <class V, RecordOf<PlayerScore> R>
void fields(V& v, R& s) {
    v("ppq", s.ppq);
    v("tempo", s.tempo);
    v("timeSignatures", s.timeSignatures);
    v.optional("keySignatures", s.keySignatures);
    v.optional("chordNotes", s.chordNotes);
    // Expression, like tempo and time signatures, takes the plain call: validatePlayerDocument
    // reports an error when one of these lists is empty.
    v("expression", s.expression);
    v("leftMode", s.leftMode);
    v("registers", s.registers);
    v("events", s.events);
    v.optional("dynamics", s.dynamics);
    v.optional("bellows", s.bellows);
    v.optional("labels", s.labels);
    v.optional("slurs", s.slurs);
    v.optional("hints", s.hints);
}

template <class V, RecordOf<PlayerVariant> R>
void fields(V& v, R& p) {
    v("instrument", p.instrument);
    v("score", p.score);
}

}  // namespace plivora
