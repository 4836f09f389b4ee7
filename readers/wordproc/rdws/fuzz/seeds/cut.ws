no end mark
and a cut record 