/* The web build's FreeType has no zlib: WOFF 1 fonts (the only users of it here) are refused.
   The shipped fonts are TrueType files. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GZIP_H

FT_Error FT_Gzip_Uncompress(FT_Memory memory, FT_Byte* output, FT_ULong* output_len, const FT_Byte* input,
                   FT_ULong input_len) {
    (void)memory;
    (void)output;
    (void)output_len;
    (void)input;
    (void)input_len;
    return FT_Err_Unimplemented_Feature;
}
