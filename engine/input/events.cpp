#include "engine/input/events.h"

void initialise_events(void)
{
}
