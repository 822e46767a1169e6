// The SHA-256 of each template of another system that ravelin was built
// beside, written into ravelin by the build (cmake/TemplateDigests.cmake):
// a template that differs from the one built is refused. Ends with a null
// target; a target the build made no template for has no digest.
#pragma once

struct TemplateDigest {
    const char* target;
    const char* sha256;
};

extern const TemplateDigest kTemplateDigests[];
