// @brief Entry point of the JSON grammar compiled into the tree_sitter target.
#pragma once

#include <tree_sitter/api.h>

extern "C" const TSLanguage* tree_sitter_json(void);
