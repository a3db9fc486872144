; mirror of SAPER:
; lays mines along
; its way and shoots down
; a line it finds the
; enemy in.
LAY      SEEK F,TANK
         JZ SHOOT
         TOUCH F,EMPTY
         JNZ TURN
         MINE
         FORWD 1
         FORWD 1
         JMP LAY
TURN     LEFT 1
         JMP LAY
SHOOT    FILO X
         JMP LAY
