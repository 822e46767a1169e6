#include "viewer/input_field.h"

InputFieldVars inputFieldVars;
