#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/lilypond/lilypond_event_text.h"
#include "project/project.h"

namespace plivora {

// The staves of a LilyPond score as sources: a staff counts once it has a
// played note; the staves of one piano staff share their part, numbered by
// position from 1 in the order of their "staff" lines.
class LilyPondStaves {
public:
    explicit LilyPondStaves(const std::vector<LilyPondEvent>& events);

    // The source of a note on the staff numbered `staff` in the events.
    SourceRef reference(std::string_view staff, std::optional<int> voice) const;
    // The staff's position in its part, from 1.
    int position(std::string_view staff) const;
    // One source per counted staff, part by part.
    std::vector<Source> sources() const;

private:
    struct Staff {
        std::string part;
        int position = 1;
    };
    struct Part {
        std::string id;
        std::string name;
        std::vector<std::string> staves;
    };
    Part& part(const std::string& id);

    std::map<std::string, Staff, std::less<>> staves_;
    std::vector<Part> parts_;  // in order of first use
    std::map<std::string, std::size_t> partIndex_;
};

}  // namespace plivora
