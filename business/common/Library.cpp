// The shared library's own translation unit. The business code lives in the
// static archive zemto_core, linked whole into libzemto.so so that every
// ZEMTO_EXPORT function reaches the dynamic symbol table.
