/* Added to the linker's own script for the shipped Windows programs, which
   never unwind: the project's code is built without unwind tables, and what
   is left comes from the C runtime's start-up objects (about 3 KB). The one
   reader of the tables, the start-up's registration with a libgcc DLL, then
   hands that DLL a null table, which it ignores. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
