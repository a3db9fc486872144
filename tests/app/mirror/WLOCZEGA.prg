; WLOCZEGA:
; drives about and
; never fires a shot.
ROAM     TOUCH F,EMPTY
         JNZ TURN
         FORWD 2
         RIGHT 1
         FORWD 1
         LEFT 1
         JMP ROAM
TURN     LEFT 1
         JMP ROAM
