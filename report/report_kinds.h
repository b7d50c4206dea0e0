// The kinds of the report's messages: load events, load errors and load
// warnings that the loader raises (orcad/load_log.h), import sections,
// events, warnings and errors that the translator raises
// (translate/import_messages.h). They are passed as unsigned bytes.
#pragma once

#include "orcad/load_log.h"
#include "translate/import_messages.h"
