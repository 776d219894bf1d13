// objects.cpp: (not yet written)
#include "core/objects.h"

bool watch_attribute_assignment = {};
bool watch_attribute_testing = {};
bool watch_object_movement = {};
bool watch_object_locating = {};
void reset_watch_flags() {}
zword object_address(zword object) { return {}; }
zword property_table_address(zword object) { return {}; }
zword first_property(zword object) { return {}; }
zword next_property(zword address) { return {}; }
void unlink_object(zword object) {}
void op_test_attr() {}
void op_set_attr() {}
void op_clear_attr() {}
void op_jin() {}
void op_get_parent() {}
void op_get_child() {}
void op_get_sibling() {}
void op_insert_obj() {}
void op_remove_obj() {}
void op_get_prop() {}
void op_get_prop_addr() {}
void op_get_prop_len() {}
void op_get_next_prop() {}
void op_put_prop() {}
