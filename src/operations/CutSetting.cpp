#include "CutSetting.h"

CutSetting::CutSetting() = default;

CutSetting::~CutSetting() = default;

QString CutSetting::TypeToText(int code)
{
    // Entry 0 is the answer for every code outside 0 to 20.
    static const char *const names[] = {
        "",          "Profile",     "Pocket",          "RestPocket",        "Drill",
        "DogBoneSlot", "Chamfer",   "FemalePocket",    "MaleInlay",         "Flute",
        "Surfacing", "Face",        "Bore",            "Relief",            "Roughing",
        "Texturing", "V-Carving",   "VCarveClear",     "VCarveInlayPlug",   "VCarveInlayPocket",
        "Image",     "ThreadMilling",
    };
    if (code < 0 || code > ThreadMilling)
        return QString();
    return QString::fromLatin1(names[code + 1]);
}
