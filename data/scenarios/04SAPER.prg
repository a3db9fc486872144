; 04SAPER: a sapper.
; Drives about and leaves
; a mine on every cell it
; leaves; shoots low down
; its lines.
HUNT     SEEK F,TANK
         JZ SHOOT
         SEEK R,TANK
         JZ TURNR
         SEEK L,TANK
         JZ TURNL
         TOUCH F,EMPTY
         JNZ TURNR
         MINE
         FORWD 1
         JMP HUNT
SHOOT    FILO X
         JMP HUNT
TURNR    RIGHT 1
         JMP HUNT
TURNL    LEFT 1
         JMP HUNT
