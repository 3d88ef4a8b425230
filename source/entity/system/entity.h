#pragma once
// The entity system as its users see it: records and the array, the attribute and
// function tables, creation, lists, messages, bit packing, the session stream, the comms
// gate, the update pass, the world's extents and the debug markers.

#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_types.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
