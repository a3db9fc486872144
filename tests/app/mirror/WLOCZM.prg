; mirror of WLOCZEGA:
; drives about and
; never fires a shot.
ROAM     TOUCH F,EMPTY
         JNZ TURN
         FORWD 2
         LEFT 1
         FORWD 1
         RIGHT 1
         JMP ROAM
TURN     RIGHT 1
         JMP ROAM
