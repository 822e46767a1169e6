// The record the running program shows.
#include "document/document_image.h"

const DocumentImage* documentRecord = nullptr;
