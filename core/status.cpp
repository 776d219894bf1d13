// status.cpp: (not yet written)
#include "core/status.h"

void show_status() {}
void pad_to(int n) {}
void op_show_status() {}
