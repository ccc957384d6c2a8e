#pragma once

#include <memory>

class VisionDevice;

// The camera service: cameras in use and their lifetimes.
namespace CameraCap {

// Stops and releases a camera that a machine provided.
void DestroyVendorCamera(const std::shared_ptr<VisionDevice> &camera);

} // namespace CameraCap
