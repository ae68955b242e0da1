// The built-in font's TrueType file, assembled into the binary so that text
// can always be measured and drawn, even with no font files around.
// GLYPHMINT_BUILTIN_FONT_PATH is a quoted absolute path set by the build.

    .section .rodata.glyphmint_builtin_font,"a",@progbits
    .balign 16
    .globl glyphmint_builtin_font_start
    .hidden glyphmint_builtin_font_start
    .type glyphmint_builtin_font_start, @object
glyphmint_builtin_font_start:
    .incbin GLYPHMINT_BUILTIN_FONT_PATH
    .size glyphmint_builtin_font_start, . - glyphmint_builtin_font_start
    .globl glyphmint_builtin_font_end
    .hidden glyphmint_builtin_font_end
    .type glyphmint_builtin_font_end, @object
glyphmint_builtin_font_end:
    .byte 0
    .size glyphmint_builtin_font_end, 1

// No executable stack.
    .section .note.GNU-stack,"",@progbits
