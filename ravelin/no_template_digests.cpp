// A ravelin built without the other systems' templates knows no digest.
#include "ravelin/template_digests.h"

const TemplateDigest kTemplateDigests[] = {{nullptr, nullptr}};
