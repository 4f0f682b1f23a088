#pragma once

#include <vector>

namespace plivora {

// A small room around the instrument: per channel, four damped feedback
// combs in parallel and two all-pass stages in series (Schroeder's form),
// with slightly different delays left and right so the two sides do not
// sound alike. About 0.4 s of decay, mixed in well below the dry sound.
class Room {
public:
    explicit Room(int sampleRate);

    // Adds the room's sound to both channels, in place; never allocates.
    void process(float* left, float* right, int count);

private:
    struct Delay {
        std::vector<float> line;
        std::size_t at = 0;
        float store = 0;  // the comb's damping filter
    };
    struct Side {
        Delay combs[4];
        Delay allpasses[2];
    };
    float run(Side& side, float in);

    Side sides_[2];
};

}  // namespace plivora
