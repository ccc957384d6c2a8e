#include "PreferencesHooks.h"

PreferencesHooks &PreferencesHooks::Instance()
{
    static PreferencesHooks hooks;
    return hooks;
}
