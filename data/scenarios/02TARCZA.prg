; 02TARCZA: a target that
; stays on its cell. It
; turns slowly and fires
; low along its line.
LOOK1    SEEK F,TANK
         JZ SHOOT
         WAIT
         WAIT
         WAIT
         RIGHT 1
         JMP LOOK1
SHOOT    FILO X
         JMP LOOK1
