#pragma once

// Progress of the medial-axis work and of the Voronoi construction under it:
// Update receives the completed fraction (0 to 1 of the caller's range) and
// answers true to cancel.
class MedialProgressCB {
public:
    virtual ~MedialProgressCB() = default;
    virtual bool Update(float fraction) = 0;
};
