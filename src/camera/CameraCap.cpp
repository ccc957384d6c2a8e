#include "CameraCap.h"

#include "VisionDevice.h"

void CameraCap::DestroyVendorCamera(const std::shared_ptr<VisionDevice> &camera)
{
    if (camera)
        camera->Stop();
}
