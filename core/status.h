// status.h: the status line of versions 1 to 3.
#pragma once

void show_status();
void pad_to(int n);

void op_show_status();
