// hotkeys.cpp: (not yet written)
#include "core/hotkeys.h"

int dispatch_hot_key(int code) { return {}; }
int ask_yes_no(const char* question) { return {}; }
int read_number() { return {}; }
void read_text(int max, char* buffer) {}
