// The kinds of the report's messages: load events, load errors and load
// warnings that the loader raises (orcad/load_log.h), import sections,
// events, warnings and errors that the translator raises
// (translate/import_messages.h). Each is passed as its own enum type.
#pragma once

#include "orcad/load_log.h"
#include "translate/import_messages.h"
